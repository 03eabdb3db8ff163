#include "tests/UI/Gallery/SectionGallery.h"

#include "App/IslandPreview/PreviewIsland.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "UI/DesignTokens.h"
#include "tests/UI/Gallery/ViewWords.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A plain 1920 × 1080 screen under a 24-point top panel: the 160 × 20 pill.
NotchMetrics pillScreen() {
    return NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 2, true);
}

constexpr double kScale = 2;
constexpr int kCaption = 18;
constexpr int kGap = 12;
const QColor kBackdrop(0x4a, 0x5d, 0x78);

struct Shot {
    QString caption;
    QImage image;
};

// The shots in a grid, one row per size, one column per placement, each under its caption.
QImage sheet(const std::vector<std::vector<Shot>>& rows) {
    int width = 0, height = 0;
    std::vector<int> columnWidths;
    for (const auto& row : rows) {
        int rowHeight = 0;
        for (size_t c = 0; c < row.size(); ++c) {
            if (columnWidths.size() <= c) columnWidths.push_back(0);
            columnWidths[c] = std::max(columnWidths[c], int(row[c].image.width() / kScale));
            rowHeight = std::max(rowHeight, int(row[c].image.height() / kScale));
        }
        height += kCaption + rowHeight + kGap;
    }
    for (int w : columnWidths) width += w + kGap;
    QImage out(QSize(width + kGap, height + kGap) * kScale, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(kScale);
    out.fill(QColor(0x2b, 0x2f, 0x36));
    QPainter painter(&out);
    QFont font = DesignTokens::Typography::caption();
    painter.setFont(font);
    int y = kGap;
    for (const auto& row : rows) {
        int x = kGap, rowHeight = 0;
        for (size_t c = 0; c < row.size(); ++c) {
            painter.setPen(QColor(0xd8, 0xdc, 0xe2));
            painter.drawText(QRectF(x, y, columnWidths[c], kCaption), Qt::AlignLeft | Qt::AlignVCenter, row[c].caption);
            painter.drawImage(QPointF(x, y + kCaption), row[c].image);
            rowHeight = std::max(rowHeight, int(row[c].image.height() / kScale));
            x += columnWidths[c] + kGap;
        }
        y += kCaption + rowHeight + kGap;
    }
    return out;
}

}  // namespace

const std::vector<SectionGallery::IslandSize>& SectionGallery::sizes() {
    static const std::vector<IslandSize> all = {
        {"small", IslandSizePreset::small},
        {"medium", IslandSizePreset::medium},
        {"large", IslandSizePreset::large},
        // The smallest island the custom sliders allow.
        {"custom 0.85", IslandSizePreset::custom, 0.85, 0.85},
    };
    return all;
}

SectionGallery::SectionGallery(Backends backends) : backends_(std::move(backends)) {
    island_ = std::make_unique<PreviewIsland>(windows_, backends_.queue, backends_.settings, backends_.registry,
                                              backends_.center);
    island_->setSections(backends_.registry.ids());
}

SectionGallery::~SectionGallery() = default;

QWidget& SectionGallery::window() { return island_->host().panel(); }

QWidget* SectionGallery::sectionBody() { return island_->root().sectionBody(); }

void SectionGallery::show(const std::string& section, IslandPresentation presentation, const IslandSize& size,
                          SectionButtonPlacement placement) {
    island_->host().layout.apply(size.preset, size.width, size.height);
    island_->setButtonPlacement(placement);
    island_->select(section);
    island_->place(pillScreen());
    island_->show(presentation, false);
    for (int i = 0; i < 3; ++i) {
        island_->root().refresh();
        if (backends_.settle) backends_.settle();
        QApplication::processEvents();
        if (i == 0 && prepare_ && sectionBody()) prepare_(*sectionBody());
    }
}

void SectionGallery::forEachSize(const std::string& section, IslandPresentation presentation,
                                 const std::function<void(QWidget& body, const QString& where)>& look) {
    for (const IslandSize& size : sizes())
        for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside}) {
            show(section, presentation, size, placement);
            const QString where =
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromLatin1(toString(presentation).data()), QString::fromLatin1(size.name),
                         placement == SectionButtonPlacement::inside ? QStringLiteral("tabs inside")
                                                                     : QStringLiteral("buttons beside"));
            QWidget* body = sectionBody();
            if (!body) {
                ADD_FAILURE() << where.toStdString() << ": no view";
                continue;
            }
            look(*body, where);
        }
}

void SectionGallery::expectFits(const std::string& section, const std::string& name, const Checked& checked) {
    const ViewFit::Findings findings =
        shoot(section, name, {IslandPresentation::expanded, IslandPresentation::full}, checked);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}

ViewFit::Findings SectionGallery::shoot(const std::string& section, const std::string& name,
                                        const std::vector<IslandPresentation>& presentations, const Checked& checked) {
    // Pictures only for a person to look at.
    const char* folder = std::getenv("KORVID_VIEW_PNG_DIR");
    const bool pictures = folder && *folder;
    ViewFit::Findings all;
    QStringList words;
    for (IslandPresentation presentation : presentations) {
        std::vector<std::vector<Shot>> rows;
        for (const IslandSize& size : sizes()) {
            std::vector<Shot> row;
            for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside}) {
                show(section, presentation, size, placement);
                const QString where =
                    QStringLiteral("%1 %2 %3 %4")
                        .arg(QString::fromStdString(name), QString::fromLatin1(toString(presentation).data()),
                             QString::fromLatin1(size.name),
                             placement == SectionButtonPlacement::inside ? QStringLiteral("tabs inside")
                                                                         : QStringLiteral("buttons beside"));
                QWidget* body = sectionBody();
                if (!body) {
                    all.faults << where + QStringLiteral(": no view");
                    continue;
                }
                ViewFit::Options options;
                options.listsOnBlack = true;
                if (!checked || checked(presentation, size, placement))
                    for (const QString& fault : ViewFit::check(window(), *body, options).faults)
                        all.faults << where + QStringLiteral(": ") + fault;
                // The words of the whole island: its header and buttons with the section.
                for (const QString& fault : ViewWords::check(window()).faults)
                    if (!words.contains(fault)) words << fault;
                if (!pictures) continue;

                const QRectF outline =
                    IslandCoordinates::toQt(island_->host().silhouetteRect(), window().height()).adjusted(-6, -6, 6, 6);
                const QImage picture = RenderSupport::render(window(), kBackdrop, kScale);
                const QRect crop(outline.topLeft().toPoint() * kScale, outline.size().toSize() * kScale);
                QImage cell = picture.copy(crop);
                cell.setDevicePixelRatio(kScale);
                const Size shape = island_->host().silhouetteRect().size;
                row.push_back({QStringLiteral("%1, %2 · %3 × %4")
                                   .arg(QString::fromLatin1(size.name), placement == SectionButtonPlacement::inside
                                                                            ? QStringLiteral("tabs inside")
                                                                            : QStringLiteral("buttons beside"))
                                   .arg(shape.width)
                                   .arg(shape.height),
                               cell});
            }
            rows.push_back(std::move(row));
        }
        if (pictures) RenderSupport::save(sheet(rows), name + "-" + std::string(toString(presentation)));
    }
    for (const QString& fault : words) all.faults << QString::fromStdString(name) + QStringLiteral(": ") + fault;
    return all;
}

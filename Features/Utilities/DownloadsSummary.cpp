#include "Features/Utilities/DownloadsSummary.h"

#include "Island/WingViews.h"
#include "Platform/MainQueue.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/UtilityTints.h"
#include "UI/Components/ActivitySpinner.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A thin capsule track, filled from the left with the accent colour.
class LinearProgress : public QWidget {
public:
    LinearProgress(double fraction, QWidget* parent) : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)) {
        setObjectName(QStringLiteral("downloadProgress"));
        setFixedSize(80, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const double radius = track.height() / 2;
        painter.setBrush(DesignTokens::Palette::control);
        painter.drawRoundedRect(track, radius, radius);
        if (fraction_ <= 0) return;
        painter.setBrush(DesignTokens::Palette::accent);
        painter.drawRoundedRect(QRectF(0, 0, std::max(track.width() * fraction_, track.height()), track.height()),
                                radius, radius);
    }

private:
    double fraction_;
};

QLabel* caption(const QString& text, QWidget* parent) {
    QLabel* label =
        LabelSupport::makeLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, parent);
    label->setText(text);
    return label;
}

QWidget* activeRow(const DownloadsService::Item& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("downloadRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont font = DesignTokens::Typography::caption();
    layout->addWidget(new SymbolView("arrow.down.circle", font.pixelSize(), DesignTokens::Palette::accent, row), 0,
                      Qt::AlignVCenter);
    QLabel* name = caption(LabelSupport::text(item.name), row);
    name->setObjectName(QStringLiteral("downloadName"));
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (item.fraction) {
        layout->addWidget(new LinearProgress(*item.fraction, row), 0, Qt::AlignVCenter);
        const int percent = static_cast<int>(std::floor(std::clamp(*item.fraction, 0.0, 1.0) * 100));
        QLabel* text = caption(QStringLiteral("%1%").arg(percent), row);
        text->setObjectName(QStringLiteral("downloadPercent"));
        // Room for "100%" so the bars of several rows line up.
        text->setMinimumWidth(QFontMetrics(text->font()).horizontalAdvance(QStringLiteral("100%")));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(text, 0, Qt::AlignVCenter);
    } else {
        // A size not known yet: a turning arc in its place.
        auto* spinner = new ActivitySpinner(12, 1.6, row);
        spinner->setObjectName(QStringLiteral("downloadSpinner"));
        layout->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* finishedRow(DownloadsService& service, const std::filesystem::path& file, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("downloadFinished"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont font = DesignTokens::Typography::caption();
    layout->addWidget(
        new SymbolView("checkmark.circle.fill", font.pixelSize(), WingStyle::color(UtilityTints::green), row), 0,
        Qt::AlignVCenter);
    QLabel* name = caption(LabelSupport::text(file.filename().string()), row);
    name->setObjectName(QStringLiteral("downloadName"));
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(new ToolbarTextButton(
                          LabelSupport::localized("Show"), [&service] { service.revealLastFinished(); }, row),
                      0, Qt::AlignVCenter);
    layout->addWidget(
        new ToolbarTextButton(
            LabelSupport::localized("Add to Shelf"), [&service] { service.addLastFinishedToShelf(); }, row),
        0, Qt::AlignVCenter);
    return row;
}

}  // namespace

DownloadsSummary::DownloadsSummary(DownloadsService& service, QWidget* parent) : QWidget(parent), service_(service) {
    setObjectName(QStringLiteral("downloadsSummary"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(3);

    // The service announces a value before it stores it: read it once the main queue delivers.
    QPointer<DownloadsSummary> self(this);
    const auto refreshSoon = [self](const auto&) {
        if (self) self->refresh();
    };
    MainQueue& queue = MainQueue::shared();
    subscriptions_.push_back(service.active().publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(service.lastFinished().publisher().receiveOn(queue).sink(refreshSoon));
    refresh();
}

DownloadsSummary::~DownloadsSummary() = default;

void DownloadsSummary::refresh() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<DownloadsService::Item>& active = service_.active().value();
    if (!active.empty()) {
        for (const DownloadsService::Item& item : active) column_->addWidget(activeRow(item, this));
    } else if (const auto& finished = service_.lastFinished().value()) {
        column_->addWidget(finishedRow(service_, *finished, this));
    }
    // Rows added to a shown block would otherwise appear only on the next turn.
    for (int i = 0; i < column_->count(); ++i) column_->itemAt(i)->widget()->show();
    setVisible(column_->count() > 0);
}

#include "Features/Audio/DeviceList.h"

#include "Features/Audio/AudioControls.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInsetX = 8;
constexpr int kInsetY = 4;
constexpr int kIconFrame = 18;
constexpr int kSpacing = 6;
constexpr double kCornerRadius = 6;

double symbolSize() { return DesignTokens::Typography::body().pixelSize(); }
int checkWidth() { return int(std::ceil(SymbolTable::boxSize(symbolSize()))); }

}  // namespace

DeviceRow::DeviceRow(const AudioDeviceInfo& device, bool input, bool selected, std::function<void()> action,
                     QWidget* parent)
    : HoverButton(std::move(action), parent),
      name_(QString::fromStdString(device.name)),
      symbol_(AudioSupport::symbol(device, input)),
      selected_(selected) {
    setFont(DesignTokens::Typography::body());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(name_);
    setAccessibleName(name_);
}

QSize DeviceRow::sizeHint() const {
    const int height = std::max(fontMetrics().height(), checkWidth()) + 2 * kInsetY;
    const int width = 2 * kInsetX + kIconFrame + kSpacing + fontMetrics().horizontalAdvance(name_) +
                      (selected_ ? kSpacing + checkWidth() : 0);
    return {width, height};
}

QSize DeviceRow::minimumSizeHint() const {
    return {2 * kInsetX + kIconFrame + kSpacing + checkWidth(), sizeHint().height()};
}

void DeviceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(background, DesignTokens::Palette::control);
    }
    const QColor color = selected_ ? DesignTokens::Palette::primaryText : DesignTokens::Palette::secondaryText;
    const QRect content = rect().adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
    SymbolTable::paint(painter, QRectF(content.left(), content.top(), kIconFrame, content.height()), symbol_,
                       symbolSize(), color);
    int right = content.right() + 1;
    if (selected_) {
        right -= checkWidth();
        SymbolTable::paint(painter, QRectF(right, content.top(), checkWidth(), content.height()), "checkmark",
                           symbolSize(), DesignTokens::Palette::accent);
        right -= kSpacing;
    }
    const int left = content.left() + kIconFrame + kSpacing;
    const QRect text(left, content.top(), std::max(0, right - left), content.height());
    painter.setPen(color);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(name_, Qt::ElideRight, text.width()));
}

DeviceList::DeviceList(const QString& title, const QString& emptyText, bool input, std::function<void(uint32_t)> choose,
                       QWidget* parent)
    : QWidget(parent), input_(input), choose_(std::move(choose)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(DesignTokens::Typography::caption());
    QPalette p = heading->palette();
    p.setColor(QPalette::WindowText, DesignTokens::Palette::tertiaryText);
    heading->setPalette(p);
    layout->addWidget(heading);
    empty_ = new QLabel(emptyText, this);
    empty_->setObjectName(QStringLiteral("empty"));
    QFont small = DesignTokens::Typography::caption();
    small.setPixelSize(10);
    empty_->setFont(small);
    empty_->setPalette(p);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    empty_->hide();
    layout->addWidget(empty_);
    scroll_ = AudioControls::quietScrollArea(2, rows_, this);
    layout->addWidget(scroll_, 1);
    layout->addStretch(0);
}

void DeviceList::showDevices(const std::vector<AudioDeviceInfo>& devices, uint32_t selected) {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& device : devices) {
        const uint32_t id = device.id;
        auto* row = new DeviceRow(device, input_, id == selected, [this, id] { choose_(id); });
        row->setObjectName(QStringLiteral("device:%1").arg(id));
        rows_->addWidget(row);
    }
    empty_->setVisible(devices.empty());
    scroll_->setVisible(!devices.empty());
}

DeviceRow* DeviceList::row(uint32_t id) const {
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = qobject_cast<DeviceRow*>(rows_->itemAt(i)->widget());
            row && row->objectName() == QStringLiteral("device:%1").arg(id))
            return row;
    return nullptr;
}

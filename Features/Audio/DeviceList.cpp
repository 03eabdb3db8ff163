#include "Features/Audio/DeviceList.h"

#include "Features/Audio/SymbolText.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeviceList::DeviceList(const QString& title, bool input, std::function<void(uint32_t)> choose, QWidget* parent)
    : QWidget(parent), input_(input), choose_(std::move(choose)), rows_(new QVBoxLayout) {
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
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    layout->addLayout(rows_);
    layout->addStretch(1);
}

void DeviceList::show(const std::vector<AudioDeviceInfo>& devices, uint32_t selected) {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& device : devices) {
        const bool chosen = device.id == selected;
        const QColor color = chosen ? DesignTokens::Palette::primaryText : DesignTokens::Palette::secondaryText;
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("device:%1").arg(device.id));
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; padding: 0; }")
                               .arg(chosen ? DesignTokens::Palette::control.name(QColor::HexArgb) : QStringLiteral("transparent")));
        auto* inner = new QHBoxLayout(row);
        inner->setContentsMargins(8, 4, 8, 4);
        inner->setSpacing(6);
        const std::string symbol = AudioSupport::symbol(device, input_);
        auto* icon = new QLabel(SymbolText::glyph(symbol), row);
        icon->setProperty("symbol", QString::fromStdString(symbol));
        icon->setFixedWidth(18);
        auto* name = new QLabel(QString::fromStdString(device.name), row);
        name->setObjectName(QStringLiteral("name"));
        for (QLabel* l : {icon, name}) {
            l->setFont(DesignTokens::Typography::body());
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, color);
            l->setPalette(p);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        inner->addWidget(icon);
        inner->addWidget(name, 1);
        if (chosen) {
            auto* check = new QLabel(SymbolText::glyph("checkmark"), row);
            check->setObjectName(QStringLiteral("checkmark"));
            check->setFont(DesignTokens::Typography::body());
            QPalette p = check->palette();
            p.setColor(QPalette::WindowText, DesignTokens::Palette::accent);
            check->setPalette(p);
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(check);
        }
        row->setMinimumHeight(inner->sizeHint().height());
        const uint32_t id = device.id;
        connect(row, &QPushButton::clicked, this, [this, id] { choose_(id); });
        rows_->addWidget(row);
    }
}

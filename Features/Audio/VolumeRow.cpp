#include "Features/Audio/VolumeRow.h"

#include "Features/Audio/AudioControls.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "Services/Audio/AudioService.h"
#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

VolumeRow::VolumeRow(AudioService& service, QWidget* parent)
    : QWidget(parent),
      service_(service),
      mute_(new PlainSymbolButton(
          DesignTokens::Typography::body().pixelSize(), 22, [this] { service_.setMuted(!service_.muted.value()); },
          this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      number_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    slider_->setRange(0, kSliderSteps);
    slider_->setStyleSheet(
        QStringLiteral(
            "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
            "QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
            "QSlider::handle:horizontal { width: 12px; margin: -4px 0; border-radius: 6px; background: white; }"
            "QSlider::sub-page:horizontal:disabled { background: %2; }"
            "QSlider::handle:horizontal:disabled { background: %3; }")
            .arg(DesignTokens::Palette::accent.name(QColor::HexArgb),
                 DesignTokens::Palette::control.name(QColor::HexArgb),
                 DesignTokens::Palette::tertiaryText.name(QColor::HexArgb)));
    QFont digits = DesignTokens::Typography::caption();
    digits.setStyleHint(QFont::Monospace);
    number_->setFont(digits);
    number_->setFixedWidth(26);
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = number_->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
    number_->setPalette(palette);
    layout->addWidget(mute_, 0, Qt::AlignVCenter);
    layout->addWidget(slider_, 1);
    layout->addWidget(number_);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updating_) service_.setVolume(double(value) / kSliderSteps);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] { refresh(); });
    // Published values are announced before they are stored: read them after each change.
    const auto later = [this](const auto&) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    };
    service_.volume.sink(later).store(subscriptions_);
    service_.muted.sink(later).store(subscriptions_);
    service_.canSetVolume.sink(later).store(subscriptions_);
    refresh();
}

void VolumeRow::refresh() {
    const double volume = service_.volume.value();
    const bool muted = service_.muted.value();
    mute_->setSymbol(AudioSupport::volumeSymbol(volume, muted), DesignTokens::Palette::primaryText);
    const QString help = QString::fromStdString(AppResources::localized(muted ? "Unmute" : "Mute"));
    mute_->setToolTip(help);
    mute_->setAccessibleName(help);
    if (!slider_->isSliderDown()) {
        updating_ = true;
        const double shown = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
        slider_->setValue(muted ? 0 : static_cast<int>(std::lround(shown * kSliderSteps)));
        updating_ = false;
    }
    slider_->setEnabled(service_.canSetVolume.value());
    number_->setText(QString::number(AudioSupport::levelNumber(volume, muted)));
}

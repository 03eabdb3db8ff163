#include "Features/Audio/AudioSectionViews.h"

#include "Features/Audio/DeviceList.h"
#include "Features/Audio/MixerAppList.h"
#include "Features/Audio/VolumeRow.h"
#include "Island/WidgetView.h"
#include "UI/Components/SymbolView.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString text(const char* english) { return QString::fromStdString(AppResources::localized(english)); }

}  // namespace

AudioPeekView::AudioPeekView(AudioService& audio, QWidget* parent)
    : QWidget(parent),
      audio_(audio),
      deviceLine_(new QWidget(this)),
      deviceSymbol_(new SymbolView({}, DesignTokens::Typography::title().pixelSize(),
                                   DesignTokens::Palette::primaryText, deviceLine_)),
      deviceName_(new QLabel(deviceLine_)),
      row_(new VolumeRow(audio, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* line = new QHBoxLayout(deviceLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    deviceName_->setFont(DesignTokens::Typography::title());
    QPalette p = deviceName_->palette();
    p.setColor(QPalette::WindowText, DesignTokens::Palette::primaryText);
    deviceName_->setPalette(p);
    deviceName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(deviceSymbol_);
    line->addWidget(deviceName_, 1);
    layout->addWidget(deviceLine_);
    layout->addWidget(row_);
    layout->addStretch(1);
    const auto later = [this](const auto&) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    };
    audio_.outputs.sink(later).store(subscriptions_);
    audio_.defaultOutput.sink(later).store(subscriptions_);
    refresh();
}

void AudioPeekView::refresh() {
    const uint32_t selected = audio_.defaultOutput.value();
    for (const auto& device : audio_.outputs.value()) {
        if (device.id != selected) continue;
        deviceSymbol_->setName(AudioSupport::symbol(device, false));
        deviceName_->setText(QString::fromStdString(device.name));
        deviceName_->setToolTip(deviceName_->text());
        deviceLine_->setVisible(true);
        return;
    }
    deviceName_->clear();
    deviceLine_->setVisible(false);
}

AudioFullView::AudioFullView(AudioService& audio, MixerService& mixer, QWidget* parent)
    : QWidget(parent), audio_(audio), row_(new VolumeRow(audio, this)) {
    outputs_ = new DeviceList(
        text("Output"), text("No output devices"), false, [this](uint32_t id) { audio_.setDefaultOutput(id); }, this);
    inputs_ = new DeviceList(
        text("Input"), text("No input devices"), true, [this](uint32_t id) { audio_.setDefaultInput(id); }, this);
    apps_ = new MixerAppList(mixer, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(row_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addWidget(outputs_, 1);
    columns->addWidget(inputs_, 1);
    columns->addWidget(apps_, 1);
    layout->addLayout(columns, 1);
    const auto later = [this](const auto&) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    };
    audio_.outputs.sink(later).store(subscriptions_);
    audio_.inputs.sink(later).store(subscriptions_);
    audio_.defaultOutput.sink(later).store(subscriptions_);
    audio_.defaultInput.sink(later).store(subscriptions_);
    refresh();
}

void AudioFullView::refresh() {
    outputs_->showDevices(audio_.outputs.value(), audio_.defaultOutput.value());
    inputs_->showDevices(audio_.inputs.value(), audio_.defaultInput.value());
}

namespace AudioSectionViews {
void registerViews(FeatureRegistry& registry, AudioService& audio, MixerService& mixer) {
    registry.setViewFactory("audio",
                            [&audio, &mixer](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
                                if (kind == FeatureViewKind::expanded)
                                    return std::make_unique<WidgetView>(new AudioPeekView(audio));
                                return std::make_unique<WidgetView>(new AudioFullView(audio, mixer));
                            });
}
}  // namespace AudioSectionViews

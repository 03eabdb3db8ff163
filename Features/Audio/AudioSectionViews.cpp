#include "Features/Audio/AudioSectionViews.h"

#include "Features/Audio/DeviceList.h"
#include "Features/Audio/MixerAppList.h"
#include "Features/Audio/SymbolText.h"
#include "Features/Audio/VolumeRow.h"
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
    : QWidget(parent), audio_(audio), device_(new QLabel(this)), row_(new VolumeRow(audio, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    device_->setFont(DesignTokens::Typography::title());
    QPalette p = device_->palette();
    p.setColor(QPalette::WindowText, DesignTokens::Palette::primaryText);
    device_->setPalette(p);
    layout->addWidget(device_);
    layout->addWidget(row_);
    layout->addStretch(1);
    const auto later = [this](const auto&) { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); };
    audio_.outputs.sink(later).store(subscriptions_);
    audio_.defaultOutput.sink(later).store(subscriptions_);
    refresh();
}

void AudioPeekView::refresh() {
    const uint32_t selected = audio_.defaultOutput.value();
    for (const auto& device : audio_.outputs.value()) {
        if (device.id != selected) continue;
        const std::string symbol = AudioSupport::symbol(device, false);
        device_->setProperty("symbol", QString::fromStdString(symbol));
        device_->setText(SymbolText::glyph(symbol) + QStringLiteral("  ") + QString::fromStdString(device.name));
        device_->setVisible(true);
        return;
    }
    device_->setText({});
    device_->setVisible(false);
}

AudioFullView::AudioFullView(AudioService& audio, MixerService& mixer, QWidget* parent)
    : QWidget(parent), audio_(audio), row_(new VolumeRow(audio, this)) {
    outputs_ = new DeviceList(text("Output"), false, [this](uint32_t id) { audio_.setDefaultOutput(id); }, this);
    inputs_ = new DeviceList(text("Input"), true, [this](uint32_t id) { audio_.setDefaultInput(id); }, this);
    apps_ = new MixerAppList(mixer, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(row_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addWidget(outputs_, 1, Qt::AlignTop);
    columns->addWidget(inputs_, 1, Qt::AlignTop);
    columns->addWidget(apps_, 1, Qt::AlignTop);
    layout->addLayout(columns, 1);
    const auto later = [this](const auto&) { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); };
    audio_.outputs.sink(later).store(subscriptions_);
    audio_.inputs.sink(later).store(subscriptions_);
    audio_.defaultOutput.sink(later).store(subscriptions_);
    audio_.defaultInput.sink(later).store(subscriptions_);
    refresh();
}

void AudioFullView::refresh() {
    outputs_->show(audio_.outputs.value(), audio_.defaultOutput.value());
    inputs_->show(audio_.inputs.value(), audio_.defaultInput.value());
}

namespace {
class WidgetFeatureView final : public FeatureView {
public:
    explicit WidgetFeatureView(QWidget* widget) : widget_(widget) {}
    ~WidgetFeatureView() override { delete widget_; }
    QWidget* widget() const { return widget_; }

private:
    QWidget* widget_;
};
}  // namespace

namespace AudioSectionViews {
void registerViews() {
    FeatureRegistry::shared().setViewFactory("audio", [](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
        if (kind == FeatureViewKind::expanded)
            return std::make_unique<WidgetFeatureView>(new AudioPeekView(AudioService::shared()));
        return std::make_unique<WidgetFeatureView>(new AudioFullView(AudioService::shared(), MixerService::shared()));
    });
}
}  // namespace AudioSectionViews

#pragma once

// The sound section's two views and their registration with the island.
//   AudioPeekView: the default output's name and symbol over the volume row.
//   AudioFullView: the volume row over three columns: outputs, inputs, apps.

#include "Platform/Cancellable.h"

#include <QWidget>

class AudioService;
class FeatureRegistry;
class MixerService;
class DeviceList;
class QLabel;
class SymbolView;
class VolumeRow;
class MixerAppList;

class AudioPeekView final : public QWidget {
    Q_OBJECT
public:
    explicit AudioPeekView(AudioService& audio, QWidget* parent = nullptr);
    // The default output's line (symbol and name), hidden when there is none.
    QWidget* deviceLine() const { return deviceLine_; }
    QLabel* deviceName() const { return deviceName_; }
    SymbolView* deviceSymbol() const { return deviceSymbol_; }
    VolumeRow* volumeRow() const { return row_; }

private:
    void refresh();
    AudioService& audio_;
    QWidget* deviceLine_;
    SymbolView* deviceSymbol_;
    QLabel* deviceName_;
    VolumeRow* row_;
    Cancellables subscriptions_;
};

class AudioFullView final : public QWidget {
    Q_OBJECT
public:
    AudioFullView(AudioService& audio, MixerService& mixer, QWidget* parent = nullptr);
    VolumeRow* volumeRow() const { return row_; }
    DeviceList* outputs() const { return outputs_; }
    DeviceList* inputs() const { return inputs_; }
    MixerAppList* apps() const { return apps_; }

private:
    void refresh();
    AudioService& audio_;
    VolumeRow* row_;
    DeviceList* outputs_;
    DeviceList* inputs_;
    MixerAppList* apps_;
    Cancellables subscriptions_;
};

namespace AudioSectionViews {
// Registers the views of the "audio" section, over these services, with the
// island's feature registry.
void registerViews(FeatureRegistry& registry, AudioService& audio, MixerService& mixer);
}  // namespace AudioSectionViews

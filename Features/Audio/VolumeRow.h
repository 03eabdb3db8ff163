#pragma once

// The default output's volume: a mute button, a slider over 0…1 (0 while
// muted; disabled while the volume cannot be set) and the level number
// (truncated percent, 0 while muted). Follows AudioService; writes through it.
// While the slider is dragged, the service's echoes do not move it.

#include "Platform/Cancellable.h"

#include <QWidget>

class AudioService;
class QLabel;
class QSlider;
class PlainSymbolButton;

class VolumeRow final : public QWidget {
    Q_OBJECT
public:
    explicit VolumeRow(AudioService& service, QWidget* parent = nullptr);

    PlainSymbolButton* muteButton() const { return mute_; }
    QSlider* slider() const { return slider_; }
    QLabel* number() const { return number_; }

    static constexpr int kSliderSteps = 1000;

private:
    void refresh();

    AudioService& service_;
    PlainSymbolButton* mute_;
    QSlider* slider_;
    QLabel* number_;
    bool updating_ = false;
    Cancellables subscriptions_;
};

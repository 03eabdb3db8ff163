#pragma once

// The per-app column of the sound section: the heading "Apps", then the
// hint that per-app volume is unavailable, or that no app plays, or one row
// per app (icon, name, state marker; mute button, slider, level number) and,
// when a tap hears nothing, one button for the recording permission.
// Follows MixerService; writes through it.

#include "Platform/Cancellable.h"

#include <QWidget>

class MixerService;
class QVBoxLayout;

class MixerAppList final : public QWidget {
    Q_OBJECT
public:
    explicit MixerAppList(MixerService& service, QWidget* parent = nullptr);

    static constexpr int kSliderSteps = 1000;

    // Rebuilds the rows from the service's current state.
    void rebuild();

private:
    QWidget* row(const struct MixerApp& app);

    MixerService& service_;
    QVBoxLayout* content_;
    Cancellables subscriptions_;
    bool rebuildPending_ = false;
};

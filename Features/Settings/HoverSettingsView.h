#pragma once

// The Hover page: how long the pointer rests on the closed island before it
// opens, and how long the island stays open after the pointer left it.

#include "Features/Settings/SettingsForm.h"

class QLabel;
class QSlider;
class SettingsStore;

class HoverSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    static inline const SettingsFormSupport::SliderScale openScale{0.05, 0.6, 0.05};
    static inline const SettingsFormSupport::SliderScale closeScale{0.1, 1.5, 0.05};

    explicit HoverSettingsView(SettingsStore& settings, QWidget* parent = nullptr);

    QSlider* openSlider() const { return open_; }
    QSlider* closeSlider() const { return close_; }
    QLabel* openText() const { return openText_; }
    QLabel* closeText() const { return closeText_; }

private:
    QSlider* open_;
    QSlider* close_;
    QLabel* openText_;
    QLabel* closeText_;
};

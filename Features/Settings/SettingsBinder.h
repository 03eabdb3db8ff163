#pragma once

// Ties the controls of a settings page to settings of the store, both ways.
// A user change calls the setting's set() (and then the change handler, if
// any); every publication of the setting, from this page or from anywhere
// else (another page, a reset), updates the control in place under a
// QSignalBlocker, so nothing is written back and the control keeps its focus
// and the page its other state. Binding never writes the store, and change
// handlers run on user changes only, never while the page is built.
//
//   SettingsBinder binder;                       // a member of the page
//   binder.toggle(box, settings.hideInFullscreen);
//   binder.choice(picker, settings.displayMode, {DisplayMode::automatic, ...});
//   binder.slider(slider, settings.openDelay, {0.05, 0.6, 0.05}, valueLabel, &millisecondsText);
//   binder.observe(settings.islandSize, [&](IslandSizePreset size) { customRows->setVisible(...); });

#include "IslandCore/Settings/SettingsFormSupport.h"
#include "Platform/Cancellable.h"
#include "Features/Settings/SettingsSegments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class SettingsBinder {
public:
    SettingsBinder() = default;
    SettingsBinder(const SettingsBinder&) = delete;
    SettingsBinder& operator=(const SettingsBinder&) = delete;

    template <typename S>
    void toggle(QCheckBox* box, S& setting, std::function<void(bool)> onChange = {}) {
        QPointer<QCheckBox> target(box);
        keep(setting.sink([target](bool on) {
            if (!target) return;
            const QSignalBlocker quiet(target);
            target->setChecked(on);
        }));
        QObject::connect(box, &QCheckBox::toggled, box, [&setting, onChange = std::move(onChange)](bool on) {
            setting.set(on);
            if (onChange) onChange(on);
        });
    }

    // A pop-up picker whose rows stand for `values`, in order (the rows'
    // texts are the caller's). A stored value that no row stands for shows
    // no row as chosen.
    template <typename S, typename T = typename S::Value>
    void choice(QComboBox* picker, S& setting, std::vector<T> values, std::function<void(const T&)> onChange = {}) {
        QPointer<QComboBox> target(picker);
        keep(setting.sink([target, values](const T& value) {
            if (!target) return;
            const QSignalBlocker quiet(target);
            target->setCurrentIndex(indexOf(values, value));
        }));
        QObject::connect(picker, &QComboBox::activated, picker,
                         [&setting, values, onChange = std::move(onChange)](int index) {
                             if (index < 0 || index >= static_cast<int>(values.size())) return;
                             setting.set(values[static_cast<std::size_t>(index)]);
                             if (onChange) onChange(values[static_cast<std::size_t>(index)]);
                         });
    }

    // A segmented picker, as choice().
    template <typename S, typename T = typename S::Value>
    void segments(SettingsSegments* control, S& setting, std::vector<T> values) {
        QPointer<SettingsSegments> target(control);
        keep(setting.sink([target, values](const T& value) {
            if (!target) return;
            const QSignalBlocker quiet(target);
            target->setCurrentIndex(indexOf(values, value));
        }));
        QObject::connect(control, &SettingsSegments::activated, control, [&setting, values](int index) {
            if (index >= 0 && index < static_cast<int>(values.size()))
                setting.set(values[static_cast<std::size_t>(index)]);
        });
    }

    // A stepped slider over a real setting. The slider shows a stored value
    // outside the scale clamped (and NaN at the start) and leaves it stored
    // until the user moves it; `valueText` always shows the stored value.
    template <typename S>
    void slider(QSlider* control, S& setting, SettingsFormSupport::SliderScale scale, QLabel* valueText = nullptr,
                std::function<std::string(double)> format = {}) {
        control->setRange(0, scale.stopCount() - 1);
        control->setSingleStep(1);
        control->setPageStep(1);
        QPointer<QSlider> target(control);
        QPointer<QLabel> label(valueText);
        keep(setting.sink([target, label, scale, format](double value) {
            if (target) {
                const QSignalBlocker quiet(target);
                target->setValue(scale.index(value));
            }
            if (label && format) label->setText(QString::fromStdString(format(value)));
        }));
        QObject::connect(control, &QSlider::valueChanged, control,
                         [&setting, scale](int index) { setting.set(scale.value(index)); });
    }

    // A stepper over a whole-number setting; values outside [minimum, maximum]
    // show clamped and stay stored until the user steps.
    template <typename S>
    void stepper(QSpinBox* control, S& setting, int minimum, int maximum,
                 std::function<void(std::int64_t)> onChange = {}) {
        control->setRange(minimum, maximum);
        QPointer<QSpinBox> target(control);
        keep(setting.sink([target, minimum, maximum](std::int64_t value) {
            if (!target) return;
            const QSignalBlocker quiet(target);
            target->setValue(static_cast<int>(std::clamp<std::int64_t>(value, minimum, maximum)));
        }));
        QObject::connect(control, &QSpinBox::valueChanged, control,
                         [&setting, onChange = std::move(onChange)](int value) {
                             setting.set(value);
                             if (onChange) onChange(value);
                         });
    }

    // Calls `update` with the setting's value now and at every publication
    // (rows shown or hidden by a value, texts computed from it).
    template <typename S, typename F>
    void observe(S& setting, F update) {
        keep(setting.sink([update = std::move(update)](const typename S::Value& value) { update(value); }));
    }

    void keep(Cancellable subscription) { subscriptions_.push_back(std::move(subscription)); }

    template <typename T>
    static int indexOf(const std::vector<T>& values, const T& value) {
        const auto found = std::find(values.begin(), values.end(), value);
        return found == values.end() ? -1 : static_cast<int>(found - values.begin());
    }

private:
    Cancellables subscriptions_;
};

#pragma once

// One column of devices in the sound section: a title, then one row per
// device (symbol, name, a check mark on the selected one); a click chooses
// the device.

#include "IslandCore/Audio/AudioDeviceInfo.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

class DeviceList final : public QWidget {
    Q_OBJECT
public:
    DeviceList(const QString& title, bool input, std::function<void(uint32_t)> choose, QWidget* parent = nullptr);

    void show(const std::vector<AudioDeviceInfo>& devices, uint32_t selected);

private:
    bool input_;
    std::function<void(uint32_t)> choose_;
    QVBoxLayout* rows_;
};

#pragma once

// One column of devices in the sound section: a title over a scrolling list
// with one row per device (symbol, name, a check mark on the selected one);
// a click anywhere on a row chooses its device. Without devices the column
// says so (`emptyText`) in place of the list.

#include "IslandCore/Audio/AudioDeviceInfo.h"
#include "UI/Components/HoverButton.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// A device row: a plain button whose whole rounded rectangle takes the click,
// filled with the control colour while selected.
class DeviceRow final : public HoverButton {
    Q_OBJECT

public:
    DeviceRow(const AudioDeviceInfo& device, bool input, bool selected, std::function<void()> action,
              QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const std::string& symbol() const { return symbol_; }
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::string symbol_;
    bool selected_;
};

class DeviceList final : public QWidget {
    Q_OBJECT
public:
    DeviceList(const QString& title, const QString& emptyText, bool input, std::function<void(uint32_t)> choose,
               QWidget* parent = nullptr);

    void showDevices(const std::vector<AudioDeviceInfo>& devices, uint32_t selected);
    // The row of a device, if it is listed.
    DeviceRow* row(uint32_t id) const;

private:
    bool input_;
    std::function<void(uint32_t)> choose_;
    QVBoxLayout* rows_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
};

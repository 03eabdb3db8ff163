#pragma once

// The weather part of the settings window's utilities page: the switch that
// turns the weather on, and while it is on the chosen city, the city search
// with one button per place found, the last error, and a privacy note.

#include "Platform/Cancellable.h"

#include <QGroupBox>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WeatherService;

class WeatherSettingsSection : public QGroupBox {
public:
    explicit WeatherSettingsSection(WeatherService& service, QWidget* parent = nullptr);
    ~WeatherSettingsSection() override;

    QCheckBox* enabledSwitch() const { return enabled_; }
    QLabel* city() const { return city_; }
    QLineEdit* query() const { return query_; }
    QLabel* error() const { return error_; }
    // The buttons of the places found, in the service's order.
    std::vector<QPushButton*> results() const;

    // Reads the settings and the service again (tests call it after a change).
    void refresh();

private:
    WeatherService& service_;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* city_ = nullptr;
    QLineEdit* query_ = nullptr;
    QVBoxLayout* results_ = nullptr;
    QLabel* error_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};

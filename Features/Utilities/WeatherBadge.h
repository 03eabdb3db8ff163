#pragma once

// The compact weather view of the home section: the condition's symbol and
// the temperature; `detailed` adds the condition and the day's high and low.
// While the weather service has no reading it shows nothing and takes no
// space. The tooltip names the chosen place.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <vector>

class QLabel;
class SymbolView;
class WeatherService;

class WeatherBadge : public QWidget {
public:
    WeatherBadge(WeatherService& service, bool detailed, QWidget* parent = nullptr);
    ~WeatherBadge() override;

    bool isDetailed() const { return detailed_; }
    SymbolView* symbol() const { return symbol_; }
    QLabel* temperature() const { return temperature_; }
    QLabel* condition() const { return condition_; }
    QLabel* range() const { return range_; }

    // Reads the service and the chosen place again (tests call it after a change).
    void refresh();

    // The colour a weather symbol is drawn in: its sun, moon, cloud or rain.
    static QColor symbolColor(const std::string& symbol);

private:
    WeatherService& service_;
    bool detailed_;
    SymbolView* symbol_ = nullptr;
    QLabel* temperature_ = nullptr;
    QLabel* condition_ = nullptr;
    QLabel* range_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};

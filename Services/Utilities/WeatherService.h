#pragma once

// The weather for the chosen place: one forecast reading, refreshed every
// 30 minutes while the feature is on and a place is chosen, and the place
// search behind the weather settings. Every refresh and search carries a
// generation; an answer that arrives after a newer request, a settings
// change or a choice is dropped. Main queue only.

#include "IslandCore/Utilities/WeatherSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HttpClient;
class MainQueue;
class SettingsStore;

class WeatherService {
public:
    using Snapshot = WeatherSnapshot;

    static constexpr double kRefreshInterval = 1800;
    static constexpr double kSearchDelay = 0.3;

    struct Options {
        bool fahrenheit = false;
        // Where the forecast and search requests go (tests: a server on the loopback).
        std::string forecastBase = std::string(WeatherSupport::kForecastBase);
        std::string geocodingBase = std::string(WeatherSupport::kGeocodingBase);
    };

    WeatherService(MainQueue& mainQueue, SettingsStore& settings, HttpClient& http, Options options);
    ~WeatherService();
    WeatherService(const WeatherService&) = delete;
    WeatherService& operator=(const WeatherService&) = delete;

    // Absent until a forecast was read, and while the feature is off or has no place.
    Published<std::optional<Snapshot>> snapshot;
    Published<std::vector<WeatherLocation>> searchResults;
    // The last refresh's failure; none after a successful one.
    Published<std::optional<std::string>> lastError;

    // Follows the two weather settings from now on; later calls do nothing.
    void start();
    // One forecast request, when the feature is on and a place is chosen.
    void refresh();
    // Searches places for `text` once it stayed unchanged for 300 ms.
    void search(const std::string& text);
    // Makes `place` the chosen one and empties the results.
    void choose(const WeatherLocation& place);

    // The base of both requests from KORVID_OPEN_METEO_URL, when set.
    static Options optionsFromEnvironment(bool fahrenheit);

    static WeatherService& unavailable();

private:
    WeatherService() = default;
    void reschedule();

    MainQueue* mainQueue_ = nullptr;
    SettingsStore* settings_ = nullptr;
    HttpClient* http_ = nullptr;
    Options options_;
    std::vector<Cancellable> subscriptions_;
    Cancellable timer_;
    WorkItem searchWork_;
    int64_t forecastGeneration_ = 0;
    int64_t searchGeneration_ = 0;
    bool started_ = false;
    bool reschedulePending_ = false;
    // Expired at destruction: answers and work that come later find the service gone.
    AliveToken alive_;
};

#include "Services/Utilities/WeatherService.h"

#include "Platform/HttpClient.h"
#include "Platform/MainQueue.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <cstdlib>

WeatherService::WeatherService(MainQueue& mainQueue, SettingsStore& settings, HttpClient& http, Options options)
    : mainQueue_(&mainQueue), settings_(&settings), http_(&http), options_(std::move(options)) {}

WeatherService::~WeatherService() {
    alive_.expire();
    searchWork_.cancel();
}

WeatherService& WeatherService::unavailable() {
    static WeatherService standIn;
    return standIn;
}

WeatherService::Options WeatherService::optionsFromEnvironment(bool fahrenheit) {
    Options options;
    options.fahrenheit = fahrenheit;
    if (const char* base = std::getenv("KORVID_OPEN_METEO_URL"); base && *base) {
        std::string text = base;
        while (!text.empty() && text.back() == '/') text.pop_back();
        options.forecastBase = options.geocodingBase = text;
    }
    return options;
}

void WeatherService::start() {
    if (!mainQueue_ || started_) return;
    started_ = true;
    MainQueue* queue = mainQueue_;
    // Changes of both settings before the queue gets to them re-arm once.
    auto soon = [this, alive = alive_.guard(), queue](const auto&) {
        if (reschedulePending_) return;
        reschedulePending_ = true;
        queue->post([this, alive] {
            if (alive) reschedule();
        });
    };
    subscriptions_.push_back(settings_->weatherLocation.publisher().sink(soon));
    subscriptions_.push_back(settings_->weatherEnabled.publisher().sink(soon));
}

void WeatherService::reschedule() {
    reschedulePending_ = false;
    timer_.cancel();
    // Answers to requests for the earlier settings no longer count.
    ++forecastGeneration_;
    if (settings_->weatherEnabled.value() && settings_->weatherLocation.value()) {
        refresh();
        timer_ = mainQueue_->scheduleRepeating(kRefreshInterval, 120, [this, alive = alive_.guard()] {
            if (alive) refresh();
        });
    } else {
        snapshot.set(std::nullopt);
    }
}

void WeatherService::refresh() {
    if (!mainQueue_ || !settings_->weatherEnabled.value()) return;
    const auto& place = settings_->weatherLocation.value();
    if (!place) return;
    const int64_t generation = ++forecastGeneration_;
    http_->get(WeatherSupport::forecastURL(*place, options_.fahrenheit, options_.forecastBase),
               [this, alive = alive_.guard(), generation](HttpClient::Response response) {
                   if (!alive || forecastGeneration_ != generation) return;
                   if (!response.body) {
                       lastError.set(response.error);
                       return;
                   }
                   if (auto parsed = WeatherSupport::parseForecast(*response.body, mainQueue_->now())) {
                       snapshot.set(std::move(parsed));
                       lastError.set(std::nullopt);
                   } else {
                       lastError.set(AppResources::localized("Unexpected weather response"));
                   }
               });
}

void WeatherService::search(const std::string& text) {
    if (!mainQueue_) return;
    searchWork_.cancel();
    const int64_t generation = ++searchGeneration_;
    auto url = WeatherSupport::geocodingURL(text, options_.geocodingBase);
    if (!url) {
        searchResults.set({});
        return;
    }
    searchWork_ = mainQueue_->postAfter(kSearchDelay, [this, alive = alive_.guard(), generation, url = *url] {
        if (!alive || searchGeneration_ != generation) return;
        http_->get(url, [this, alive, generation](HttpClient::Response response) {
            if (!alive || searchGeneration_ != generation || !response.body) return;
            searchResults.set(WeatherSupport::parseGeocoding(*response.body));
        });
    });
}

void WeatherService::choose(const WeatherLocation& place) {
    if (!settings_) return;
    ++searchGeneration_;
    searchWork_.cancel();
    settings_->weatherLocation.set(place);
    searchResults.set({});
}

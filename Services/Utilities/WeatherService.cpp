#include "Services/Utilities/WeatherService.h"

#include "Platform/HttpClient.h"
#include "Platform/MainQueue.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <cstdlib>

WeatherService::WeatherService(MainQueue& mainQueue, SettingsStore& settings, HttpClient& http, Options options)
    : mainQueue_(&mainQueue), settings_(&settings), http_(&http), options_(std::move(options)) {}

WeatherService::~WeatherService() {
    *self_ = nullptr;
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
    std::weak_ptr<WeatherService*> weak = self_;
    MainQueue* queue = mainQueue_;
    // Changes of both settings before the queue gets to them re-arm once.
    auto soon = [this, weak, queue](const auto&) {
        if (reschedulePending_) return;
        reschedulePending_ = true;
        queue->post([weak] {
            if (auto self = weak.lock(); self && *self) (*self)->reschedule();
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
        std::weak_ptr<WeatherService*> weak = self_;
        timer_ = mainQueue_->scheduleRepeating(kRefreshInterval, 120, [weak] {
            if (auto self = weak.lock(); self && *self) (*self)->refresh();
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
    std::weak_ptr<WeatherService*> weak = self_;
    http_->get(WeatherSupport::forecastURL(*place, options_.fahrenheit, options_.forecastBase),
               [weak, generation](HttpClient::Response response) {
                   auto self = weak.lock();
                   if (!self || !*self || (*self)->forecastGeneration_ != generation) return;
                   WeatherService& service = **self;
                   if (!response.body) {
                       service.lastError.set(response.error);
                       return;
                   }
                   if (auto parsed = WeatherSupport::parseForecast(*response.body, service.mainQueue_->now())) {
                       service.snapshot.set(std::move(parsed));
                       service.lastError.set(std::nullopt);
                   } else {
                       service.lastError.set(AppResources::localized("Unexpected weather response"));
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
    std::weak_ptr<WeatherService*> weak = self_;
    searchWork_ = mainQueue_->postAfter(kSearchDelay, [weak, generation, url = *url] {
        auto self = weak.lock();
        if (!self || !*self || (*self)->searchGeneration_ != generation) return;
        (*self)->http_->get(url, [weak, generation](HttpClient::Response response) {
            auto service = weak.lock();
            if (!service || !*service || (*service)->searchGeneration_ != generation || !response.body) return;
            (*service)->searchResults.set(WeatherSupport::parseGeocoding(*response.body));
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

// The weather service on a virtual clock over scripted requests, and once
// against a server on the loopback through libcurl.

#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Modules/CurlHttpClient.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

const WeatherLocation kParis{"Paris, \u00CEle-de-France, France", 48.8566, 2.35222};
const char* kForecast = R"({"current":{"temperature_2m":12.4,"weather_code":3,"is_day":1}})";

class WeatherServiceTest : public ::testing::Test {
protected:
    ~WeatherServiceTest() override { std::filesystem::remove_all(support); }

    WeatherService& make(HttpClient& client, WeatherService::Options options = {}) {
        service = std::make_unique<WeatherService>(queue, settings, client, options);
        service->start();
        queue.runDue();
        return *service;
    }

    std::filesystem::path support = std::filesystem::temp_directory_path() / ("weather-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    FakeHttpClient http;
    std::unique_ptr<WeatherService> service;
};

TEST_F(WeatherServiceTest, RefreshesAtStartAndEveryHalfHour) {
    settings.weatherEnabled.set(true);
    settings.weatherLocation.set(kParis);
    make(http, {.fahrenheit = true});
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_NE(http.requests[0].url.find("latitude=48.857&longitude=2.352"), std::string::npos);
    EXPECT_NE(http.requests[0].url.find("&temperature_unit=fahrenheit"), std::string::npos);
    http.answer(0, {kForecast, {}});
    EXPECT_EQ(service->snapshot.value(), (WeatherSnapshot{12.4, 3, true, {}, {}, queue.now()}));

    queue.advance(1799);
    EXPECT_EQ(http.requests.size(), 1u);
    queue.advance(1);
    EXPECT_EQ(http.requests.size(), 2u);

    // A failure keeps the reading; an unusable body says so; success clears the error.
    http.answer(1, {std::nullopt, "Could not resolve host"});
    EXPECT_EQ(service->lastError.value(), "Could not resolve host");
    EXPECT_TRUE(service->snapshot.value());
    service->refresh();
    http.answer(2, {R"({"error":true,"reason":"Parameter latitude must be in range"})", {}});
    EXPECT_EQ(service->lastError.value(), "Unexpected weather response");
    service->refresh();
    http.answer(3, {kForecast, {}});
    EXPECT_EQ(service->lastError.value(), std::nullopt);

    // Off: no reading at once, no more requests, and a late answer is dropped.
    service->refresh();
    settings.weatherEnabled.set(false);
    queue.runDue();
    EXPECT_EQ(service->snapshot.value(), std::nullopt);
    http.answer(4, {kForecast, {}});
    EXPECT_EQ(service->snapshot.value(), std::nullopt);
    queue.advance(3600);
    EXPECT_EQ(http.requests.size(), 5u);
}

TEST_F(WeatherServiceTest, ChoosingAPlace) {
    settings.weatherEnabled.set(true);
    make(http);
    EXPECT_TRUE(http.requests.empty()) << "no place, no request";

    service->search("Pa");
    queue.advance(0.3);
    ASSERT_EQ(http.requests.size(), 1u);
    http.answer(0, {R"({"results":[{"name":"Paris","latitude":48.85,"longitude":2.35}]})", {}});
    ASSERT_EQ(service->searchResults.value().size(), 1u);

    service->choose(service->searchResults.value()[0]);
    EXPECT_TRUE(service->searchResults.value().empty());
    queue.runDue();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].url.find("temperature_unit"), std::string::npos);
    EXPECT_EQ(settings.weatherLocation.value()->name, "Paris");
}

TEST_F(WeatherServiceTest, SearchWaitsForQuietTypingAndDropsStaleAnswers) {
    make(http);
    service->search("B");
    EXPECT_TRUE(http.requests.empty());
    service->search("Be");
    queue.advance(0.05);
    service->search("Ber");
    queue.advance(0.299);
    EXPECT_TRUE(http.requests.empty());
    queue.advance(0.002);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_NE(http.requests[0].url.find("/v1/search?name=Ber&count=6&format=json"), std::string::npos);

    // A newer search makes the older answer stale.
    service->search("Berl");
    http.answer(0, {R"({"results":[{"name":"Bern","latitude":46.9,"longitude":7.4}]})", {}});
    EXPECT_TRUE(service->searchResults.value().empty());
    queue.advance(0.3);
    http.answer(1, {R"({"results":[{"name":"Berlin","latitude":52.5,"longitude":13.4}]})", {}});
    EXPECT_EQ(service->searchResults.value().at(0).name, "Berlin");

    // One character empties the list at once; a failed search changes nothing.
    service->search(" B ");
    EXPECT_TRUE(service->searchResults.value().empty());
    service->search("Rome");
    queue.advance(0.3);
    http.answer(2, {std::nullopt, "timeout"});
    EXPECT_EQ(service->lastError.value(), std::nullopt);
}

TEST_F(WeatherServiceTest, AnswersAndWorkThatOutliveTheServiceDoNothing) {
    settings.weatherEnabled.set(true);
    settings.weatherLocation.set(kParis);
    make(http);
    service->search("Berlin");
    queue.advance(0.3);
    ASSERT_EQ(http.requests.size(), 2u);  // the forecast and the search
    service->search("Rome");  // its request still waits for quiet typing
    settings.weatherEnabled.set(false);  // re-arming queued
    service.reset();

    http.answer(0, {kForecast, {}});
    http.answer(1, {R"({"results":[{"name":"Berlin","latitude":52.5,"longitude":13.4}]})", {}});
    queue.advance(2 * WeatherService::kRefreshInterval);
    EXPECT_EQ(http.requests.size(), 2u);
}

// A server on 127.0.0.1 that answers every request with one status and body.
std::unique_ptr<LoopbackHttpServer> answering(int status, std::string body) {
    return std::make_unique<LoopbackHttpServer>([status, body](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Answer{status, body};
    });
}

TEST_F(WeatherServiceTest, AnErrorBodyFromARealServer) {
    CurlHttpClient curl(queue);
    auto server = answering(400, R"({"error":true,"reason":"Latitude must be in range"})");
    WeatherService::Options options;
    options.forecastBase = options.geocodingBase = server->base();
    settings.weatherEnabled.set(true);
    settings.weatherLocation.set(kParis);
    make(curl, options);
    ASSERT_TRUE(queue.runUntil([&] { return service->lastError.value().has_value(); }, 20));
    EXPECT_EQ(service->lastError.value(), "Unexpected weather response");
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].line.rfind("GET /v1/forecast?latitude=48.857&longitude=2.352&", 0), 0u)
        << server->requests()[0].line;

    // Nothing listens on the port once the server is gone: the transport's own words.
    server.reset();
    service->refresh();
    ASSERT_TRUE(queue.runUntil([&] { return service->lastError.value() != "Unexpected weather response"; }, 20));
    EXPECT_NE(service->lastError.value()->find("127.0.0.1"), std::string::npos) << *service->lastError.value();
    service.reset();
}

TEST(CurlHttpClientTest, RefusesAnswersAboveTheCap) {
    const auto server = answering(200, std::string(CurlHttpClient::kMaxBody + 1, 'x'));
    const auto response = CurlHttpClient::fetch(server->base() + "/big");
    EXPECT_FALSE(response.body);
    EXPECT_FALSE(response.error.empty());
}

}  // namespace

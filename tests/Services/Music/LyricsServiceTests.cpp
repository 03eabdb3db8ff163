// The lyrics service: lookups against a loopback server through libcurl,
// and its cache, consent, offsets, imports and stale answers over scripted
// requests on the virtual clock.

#include "Services/Music/LyricsService.h"

#include "IslandCore/Music/LyricsSupport.h"
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Modules/CurlHttpClient.h"
#include "Services/Island/IslandInteraction.h"
#include "Settings/SettingsStore.h"
#include "tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Kind = LyricsService::State::Kind;
namespace fs = std::filesystem;

NowPlayingSnapshot track(std::string title, std::string artist = "Band", std::string album = "",
                         std::optional<double> duration = 200.4) {
    NowPlayingSnapshot snapshot;
    snapshot.title = std::move(title);
    snapshot.artist = std::move(artist);
    snapshot.album = std::move(album);
    snapshot.duration = duration;
    snapshot.elapsed = 10;
    snapshot.isPlaying = true;
    snapshot.rate = 1;
    return snapshot;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class LyricsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("korvid-lyrics-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        queue.advance(800'000'000 - queue.now().referenceSeconds());
    }
    void TearDown() override {
        service.reset();
        fs::remove_all(folder);
    }

    LyricsService& make(HttpClient& client, std::string endpoint = "https://lyrics.test/api/get") {
        LyricsService::Configuration configuration;
        configuration.cacheFolder = folder / "support" / "Lyrics";
        configuration.endpoint = std::move(endpoint);
        service =
            std::make_unique<LyricsService>(LyricsService::Backends{queue, client, settings, panel}, configuration);
        return *service;
    }
    std::optional<LyricsCacheEntry> entry(const NowPlayingSnapshot& snapshot) const {
        const auto file = service->cacheFile(snapshot);
        if (!fs::exists(file)) return std::nullopt;
        return LyricsCacheEntry::decode(readText(file));
    }
    Kind kind() const { return service->state().value().kind; }

    fs::path folder;
    LogCapture logs;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, fs::temp_directory_path()};
    FakeHttpClient http;
    FakeOpenPanel panel;
    std::unique_ptr<LyricsService> service;
};

// Every outcome of a lookup at a real HTTP server: the state it leaves and
// what the cache holds afterwards.
TEST_F(LyricsServiceTest, LookupOutcomesAgainstALoopbackServer) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        LyricsService::State state;
        enum { lyrics, notFound, nothing } file;
    };
    const Lyrics synced{{{1.5, "First"}, {4.0, "Second"}}, 0};
    const Lyrics plain{{{std::nullopt, "Plain one"}, {std::nullopt, "Plain two"}}, 0};
    const std::string big(3 * 1024 * 1024, ' ');
    const Case cases[] = {
        {"synced",
         {200, R"({"id":1,"syncedLyrics":"[00:01.50]First\n[00:04.00]Second","plainLyrics":"ignored"})"},
         LyricsService::State::ready(synced),
         Case::lyrics},
        {"plain when synced is empty",
         {200, R"({"syncedLyrics":"","plainLyrics":"\nPlain one\nPlain two\n"})"},
         LyricsService::State::ready(plain),
         Case::lyrics},
        {"instrumental",
         {200, R"({"instrumental":true,"plainLyrics":"la la"})"},
         LyricsService::State::of(Kind::unavailable),
         Case::notFound},
        {"no lyrics at all",
         {200, R"({"syncedLyrics":null,"plainLyrics":null})"},
         LyricsService::State::of(Kind::unavailable),
         Case::notFound},
        {"404",
         {404, R"({"code":404,"message":"Failed to find specified track"})"},
         LyricsService::State::of(Kind::unavailable),
         Case::notFound},
        {"500", {500, "oops"}, LyricsService::State::failed("Lyrics service error"), Case::nothing},
        {"not JSON", {200, "<html>"}, LyricsService::State::failed("Lyrics service error"), Case::nothing},
        {"wrong member type",
         {200, R"({"syncedLyrics":5})"},
         LyricsService::State::failed("Lyrics service error"),
         Case::nothing},
        {"3 MiB body",
         {200, R"({"plainLyrics":")" + big + R"("})"},
         LyricsService::State::failed("Lyrics service error"),
         Case::nothing},
        {"dropped connection",
         {200, "", true},
         LyricsService::State::failed("Couldn't reach the lyrics service"),
         Case::nothing},
    };
    CurlHttpClient curl(queue);
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Answer{404, ""}; });
    settings.lyricsOnlineLookup.set(true);
    make(curl, server.base() + "/api/get");
    const auto song = track("Rock & Roll + You");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const LoopbackHttpServer::Request&) { return c.answer; });
        fs::remove_all(folder / "support");
        service->reset();
        service->load(song);
        EXPECT_EQ(kind(), Kind::loading);
        ASSERT_TRUE(queue.runUntil([&] { return kind() != Kind::loading; }, 20));
        EXPECT_EQ(service->state().value(), c.state);
        const auto cached = entry(song);
        switch (c.file) {
        case Case::lyrics:
            ASSERT_TRUE(cached);
            EXPECT_EQ(cached->lyrics, c.state.lyrics);
            EXPECT_EQ(cached->source, LyricsSource::online);
            EXPECT_FALSE(cached->notFoundAt);
            break;
        case Case::notFound:
            ASSERT_TRUE(cached);
            EXPECT_FALSE(cached->lyrics);
            EXPECT_FALSE(cached->source);
            EXPECT_EQ(cached->notFoundAt, queue.now());
            break;
        case Case::nothing: EXPECT_FALSE(fs::exists(service->cacheFile(song))); break;
        }
    }

    // The request: the query encoded but for unreserved characters, no empty
    // album, whole seconds, our User-Agent.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].target(), "/api/get?track_name=Rock%20%26%20Roll%20%2B%20You&artist_name=Band&duration=200");
    EXPECT_EQ(requests[0].header("User-Agent"), "Korvid/0.1 (Linux; local-first)");

    // The transport failure is logged without the request, which names the track.
    const auto lines = logs.messages("lyrics");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Lookup failed: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("Rock"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("/api/get"), std::string::npos) << lines[0];
    service.reset();
}

TEST_F(LyricsServiceTest, TheFileOfALookupHasTheCacheShape) {
    settings.lyricsOnlineLookup.set(true);
    make(http);
    const auto song = track("Song");
    service->load(song);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].sent.timeoutSeconds, 10);
    EXPECT_EQ(http.requests[0].sent.maxBody, 2u * 1024 * 1024);
    http.answer(0, {R"({"syncedLyrics":"[offset:+250]\n[00:01.00]One\n[00:02.00]"})", {}, 200});
    EXPECT_EQ(service->cacheFile(song).filename(), LyricsSupport::cacheKey(song.trackKey()) + ".json");
    EXPECT_EQ(nlohmann::json::parse(readText(service->cacheFile(song))),
              nlohmann::json::parse(R"({"lyrics":{"lines":[{"time":1.0,"text":"One"},{"time":2.0,"text":""}],
                                        "embeddedOffset":0.25},"source":"online","offset":0})"));
}

TEST_F(LyricsServiceTest, TheEndpointComesFromTheEnvironment) {
    ::setenv(LyricsService::kEndpointVariable, "http://127.0.0.1:9/api/get", 1);
    EXPECT_EQ(LyricsService::Configuration::standard().endpoint, "http://127.0.0.1:9/api/get");
    ::unsetenv(LyricsService::kEndpointVariable);
    EXPECT_EQ(LyricsService::Configuration::standard().endpoint, "https://lrclib.net/api/get");
    make(http);
    EXPECT_EQ(service->lookupHost(), "lyrics.test");
}

// The cache decides before the setting, and a not-found mark counts for a week.
TEST_F(LyricsServiceTest, CacheNotFoundAgeAndTheSetting) {
    make(http);
    const auto song = track("Song");
    const auto mark = [&](double age) {
        writeText(service->cacheFile(song),
                  LyricsCacheEntry{std::nullopt, std::nullopt, 0.5, queue.now().adding(-age)}.toJson().dump());
    };
    struct Case {
        double age;
        std::optional<bool> setting;
        Kind expected;
        size_t requests;
    };
    const Case cases[] = {
        {604'799, std::nullopt, Kind::unavailable, 0},
        {604'799, true, Kind::unavailable, 0},
        {604'800, std::nullopt, Kind::consent, 0},
        {604'800, false, Kind::unavailable, 0},
        {604'800, true, Kind::loading, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " s, setting " << (c.setting ? int(*c.setting) : -1));
        http.requests.clear();
        mark(c.age);
        settings.lyricsOnlineLookup.set(c.setting);
        service->reset();
        service->load(song);
        EXPECT_EQ(kind(), c.expected);
        EXPECT_EQ(http.requests.size(), c.requests);
        EXPECT_EQ(service->userOffset().value(), 0.5);
    }

    // Lyrics in the cache show whatever the setting says.
    writeText(
        service->cacheFile(song),
        LyricsCacheEntry{Lyrics{{{std::nullopt, "Cached"}}, 0}, LyricsSource::file, 0, std::nullopt}.toJson().dump());
    settings.lyricsOnlineLookup.set(false);
    service->reset();
    service->load(song);
    EXPECT_EQ(service->state().value(), LyricsService::State::ready(Lyrics{{{std::nullopt, "Cached"}}, 0}));

    // An entry without "offset" is no entry.
    writeText(service->cacheFile(song), R"({"lyrics":{"lines":[],"embeddedOffset":0},"source":"file"})");
    settings.lyricsOnlineLookup.set(std::nullopt);
    service->reset();
    service->load(song);
    EXPECT_EQ(kind(), Kind::consent);
}

TEST_F(LyricsServiceTest, ConsentAllowDeclineAndRetry) {
    make(http);
    const auto song = track("Song");
    service->load(song);
    EXPECT_EQ(kind(), Kind::consent);
    service->declineOnlineLookup();
    EXPECT_EQ(kind(), Kind::unavailable);
    EXPECT_EQ(settings.lyricsOnlineLookup.value(), false);
    service->retryLookup();  // refused: nothing to retry
    EXPECT_TRUE(http.requests.empty());

    service->allowOnlineLookup();
    EXPECT_EQ(settings.lyricsOnlineLookup.value(), true);
    EXPECT_EQ(kind(), Kind::loading);
    http.answer(0, {std::nullopt, "timeout"});
    EXPECT_EQ(service->state().value(), LyricsService::State::failed("Couldn't reach the lyrics service"));
    EXPECT_FALSE(fs::exists(service->cacheFile(song)));
    service->retryLookup();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(kind(), Kind::loading);
}

// One lookup per track, however often it loads; an answer for a track that is
// no longer current changes nothing and writes nothing; cancelling is no failure.
TEST_F(LyricsServiceTest, SameTrackOnceAndStaleAnswersDropped) {
    settings.lyricsOnlineLookup.set(true);
    make(http);
    const auto first = track("Song", "Band");
    auto again = track("SONG", "band");
    again.elapsed = 50;
    service->load(first);
    service->load(again);
    ASSERT_EQ(http.requests.size(), 1u);

    const auto second = track("Other");
    service->load(second);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_TRUE(*http.requests[0].cancelled);
    // The first request's completion runs anyway, as a late answer would.
    http.requests[0].completion({R"({"plainLyrics":"Late"})", {}, 200});
    EXPECT_EQ(kind(), Kind::loading);
    EXPECT_FALSE(fs::exists(service->cacheFile(first)));

    service->reset();
    EXPECT_TRUE(*http.requests[1].cancelled);
    EXPECT_EQ(kind(), Kind::idle);
    EXPECT_TRUE(logs.messages("lyrics").empty());
}

TEST_F(LyricsServiceTest, OffsetsStepOnATenthGridAndComeBack) {
    settings.lyricsOnlineLookup.set(false);
    make(http);
    const auto song = track("Song");
    service->adjustOffset(0.5);  // no track: nothing
    EXPECT_EQ(service->userOffset().value(), 0);

    service->load(song);
    for (int i = 0; i < 3; ++i) service->adjustOffset(0.5);
    EXPECT_DOUBLE_EQ(service->userOffset().value(), 1.5);
    EXPECT_EQ(entry(song), (LyricsCacheEntry{std::nullopt, std::nullopt, 1.5, std::nullopt}));
    for (int i = 0; i < 5; ++i) service->adjustOffset(-0.5);
    EXPECT_DOUBLE_EQ(service->userOffset().value(), -1.0);
    service->adjustOffset(0.04);
    EXPECT_DOUBLE_EQ(service->userOffset().value(), -1.0);
    service->adjustOffset(-0.05);
    EXPECT_DOUBLE_EQ(service->userOffset().value(), -1.1);  // half a tenth away from zero
    service->adjustOffset(0.1);

    service->reset();
    EXPECT_EQ(service->userOffset().value(), 0);
    service->load(song);
    EXPECT_DOUBLE_EQ(service->userOffset().value(), -1.0);

    // A later lookup keeps the offset in the entry it writes.
    settings.lyricsOnlineLookup.set(true);
    service->reset();
    fs::remove(service->cacheFile(song));
    service->load(song);
    service->adjustOffset(0.5);
    http.answer(0, {R"({"plainLyrics":"Words"})", {}, 200});
    EXPECT_EQ(entry(song)->offset, 0.5);
    EXPECT_EQ(entry(song)->source, LyricsSource::online);
}

TEST_F(LyricsServiceTest, ImportingAFile) {
    settings.lyricsOnlineLookup.set(false);
    make(http);
    const auto song = track("Song");
    service->importFile();  // no track: no panel
    EXPECT_EQ(panel.shown, 0);

    service->load(song);
    service->adjustOffset(0.5);
    const fs::path file = folder / "song.lrc";
    writeText(file, "\xEF\xBB\xBF[00:01.00]Hello\n[00:03.00]World\n");
    panel.answer = file;
    int64_t heldWhileShown = -1;
    panel.whileShown = [&] { heldWhileShown = IslandInteraction::shared().count(CloseBlocker::popover); };
    service->importFile();
    EXPECT_EQ(heldWhileShown, 1);
    EXPECT_EQ(IslandInteraction::shared().count(CloseBlocker::popover), 0);
    EXPECT_EQ(panel.lastExtensions, (std::vector<std::string>{"lrc", "txt"}));
    EXPECT_EQ(panel.lastMessage, "Choose a lyrics file (.lrc or .txt) for this song");
    const Lyrics imported{{{1.0, "Hello"}, {3.0, "World"}}, 0};
    EXPECT_EQ(service->state().value(), LyricsService::State::ready(imported));
    EXPECT_EQ(entry(song), (LyricsCacheEntry{imported, LyricsSource::file, 0.5, std::nullopt}));

    // Files that give nothing: the state says so and the cache stays.
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<LyricsService::State> state;  // none: unchanged
    };
    const Case cases[] = {
        {"blank lines", "\n  \n\n", LyricsService::State::failed("That file has no lyrics")},
        {"over 2 MiB", "[00:01.00]" + std::string(2 * 1024 * 1024, 'a'),
         LyricsService::State::failed("That file has no lyrics")},
        {"not UTF-8", "[00:01.00]\xFF\xFE", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        service->load(song);
        const auto before = service->state().value();
        writeText(file, c.bytes);
        service->importFile();
        EXPECT_EQ(service->state().value(), c.state.value_or(before));
        EXPECT_EQ(entry(song), (LyricsCacheEntry{imported, LyricsSource::file, 0.5, std::nullopt}));
    }

    // A cancelled panel changes nothing.
    panel.answer.reset();
    service->importFile();
    EXPECT_EQ(service->state().value(), LyricsService::State::ready(imported));
}

// The file belongs to the track that was current when the panel opened; the
// state of a track that came meanwhile is left alone.
TEST_F(LyricsServiceTest, AnImportIsSavedForTheTrackOfTheOpening) {
    settings.lyricsOnlineLookup.set(false);
    make(http);
    const auto first = track("First");
    const auto second = track("Second");
    service->load(second);
    service->adjustOffset(1.0);
    service->load(first);
    writeText(folder / "a.txt", "Only words");
    panel.answer = folder / "a.txt";
    panel.whileShown = [&] { service->load(second); };
    service->importFile();
    EXPECT_EQ(service->track()->title, "Second");
    EXPECT_EQ(kind(), Kind::unavailable);
    EXPECT_EQ(entry(first),
              (LyricsCacheEntry{Lyrics{{{std::nullopt, "Only words"}}, 0}, LyricsSource::file, 0, std::nullopt}));
    EXPECT_EQ(entry(second)->offset, 1.0);
    EXPECT_FALSE(entry(second)->lyrics);
}

TEST_F(LyricsServiceTest, ClearingTheCacheTouchesOnlyAnAbsoluteLyricsFolder) {
    settings.lyricsOnlineLookup.set(false);
    make(http);
    const auto song = track("Song");
    service->load(song);
    service->adjustOffset(0.5);
    ASSERT_TRUE(entry(song));

    // A relative path, or a folder of another name, is left alone.
    const fs::path elsewhere = folder / "Elsewhere";
    writeText(elsewhere / "keep.json", "{}");
    LyricsService::clearCache(elsewhere);
    LyricsService::clearCache(fs::path("Lyrics"));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.json"));

    service->clearCache();
    EXPECT_FALSE(fs::exists(folder / "support" / "Lyrics"));
    EXPECT_EQ(kind(), Kind::unavailable);  // the state is not touched

    // A link named Lyrics goes, what it points to stays.
    fs::create_directories(folder / "support");
    fs::create_directory_symlink(elsewhere, folder / "support" / "Lyrics");
    service->clearCache();
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "support" / "Lyrics")));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.json"));
}

}  // namespace

// One emission against the in-process framework: answers within their wait,
// answers that come too late, and optional functions that are missing.

#include "CapturedOutput.h"
#include "FakeFramework.h"
#include "nowplaying-adapter/adapter/NowPlayingAdapter.h"
#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace MR = MediaRemoteNames;
using nlohmann::json;

// Short waits keep the tests quick; the adapter's own is 1.5 s.
constexpr std::chrono::milliseconds kWait{150};

std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

const std::set<std::string> kSessionKeys{"v", "type", "emittedAt", "playing", "pid", "bundleId", "parentBundleId"};

}  // namespace

TEST(Emission, AnsweredQueriesFillTheLine) {
    FakeFramework framework;
    framework.setString(MR::kTitle, "Song");
    framework.setString(MR::kArtist, "Artist");
    framework.setNumber(MR::kElapsedTime, 3.5);
    CapturedOutput output;
    LineWriter writer(output.sink());
    NowPlayingAdapter adapter(framework.functions(), writer, kWait);
    adapter.emitState();
    const auto lines = output.objects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["title"], "Song");
    EXPECT_EQ(lines[0]["artist"], "Artist");
    EXPECT_EQ(lines[0]["elapsed"], 3.5);
    EXPECT_EQ(lines[0]["playing"], true);
    EXPECT_EQ(lines[0]["pid"], 4242);
    EXPECT_EQ(lines[0]["bundleId"], "org.example.player");
    EXPECT_EQ(lines[0]["parentBundleId"], "org.example.suite");
    EXPECT_TRUE(lines[0]["emittedAt"].is_number_float());
}

TEST(Emission, LateAnswersAreLeftOutAndDroppedWhenTheyCome) {
    struct Case {
        std::string held;
        std::set<std::string> missing;
    } cases[] = {
        {"info", {"title"}},
        {"playing", {"playing"}},  // left out, never written as false
        {"pid", {"pid"}},
        {"client", {"bundleId", "parentBundleId"}},
    };
    for (const auto& c : cases) {
        FakeFramework framework;
        framework.setString(MR::kTitle, "Song");
        framework.held = {c.held};
        CapturedOutput output;
        LineWriter writer(output.sink());
        NowPlayingAdapter adapter(framework.functions(), writer, kWait);
        adapter.emitState();
        // The answer arrives after the line was written: it changes nothing
        // and must not touch the finished emission.
        framework.held.clear();
        framework.release();
        adapter.emitState();
        const auto lines = output.objects();
        ASSERT_EQ(lines.size(), 2u) << c.held;
        for (const auto& key : c.missing) {
            EXPECT_FALSE(lines[0].contains(key)) << c.held << ": " << key;
            EXPECT_TRUE(lines[1].contains(key)) << c.held << ": " << key;
        }
        EXPECT_EQ(keysOf(lines[0]).size() + c.missing.size(), keysOf(lines[1]).size()) << c.held;
    }
}

TEST(Emission, MissingOptionalFunctionsDisableTheirKeys) {
    struct Case {
        const char* name;
        void (*remove)(MediaRemoteFunctions&);
        std::set<std::string> keys;
    } cases[] = {
        {"pid",
         [](MediaRemoteFunctions& f) { f.getPID = nullptr; },
         {"v", "type", "emittedAt", "playing", "bundleId", "parentBundleId"}},
        {"client",
         [](MediaRemoteFunctions& f) { f.getClient = nullptr; },
         {"v", "type", "emittedAt", "playing", "pid"}},
        {"bundle",
         [](MediaRemoteFunctions& f) { f.clientBundleIdentifier = nullptr; },
         {"v", "type", "emittedAt", "playing", "pid"}},
        {"parent",
         [](MediaRemoteFunctions& f) { f.clientParentBundleIdentifier = nullptr; },
         {"v", "type", "emittedAt", "playing", "pid", "bundleId"}},
    };
    for (const auto& c : cases) {
        FakeFramework framework;
        framework.hasInfo = false;
        MediaRemoteFunctions functions = framework.functions();
        c.remove(functions);
        CapturedOutput output;
        LineWriter writer(output.sink());
        NowPlayingAdapter adapter(functions, writer, kWait);
        adapter.emitState();
        const auto lines = output.objects();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(keysOf(lines[0]), c.keys) << c.name;
    }
}

TEST(Emission, NothingPlayingAndNoClient) {
    FakeFramework framework;
    framework.hasInfo = false;
    framework.playing = false;
    framework.pid = 0;
    framework.client = std::nullopt;
    CapturedOutput output;
    LineWriter writer(output.sink());
    NowPlayingAdapter adapter(framework.functions(), writer, kWait);
    adapter.emitState();
    const auto lines = output.objects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(keysOf(lines[0]), (std::set<std::string>{"v", "type", "emittedAt", "playing"}));
    EXPECT_EQ(lines[0]["playing"], false);
    for (const auto& key : keysOf(lines[0])) EXPECT_TRUE(kSessionKeys.count(key)) << key;
}

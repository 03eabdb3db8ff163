#include "Services/Audio/MixerService.h"

#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Support/FullDisk.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace AudioTestSupport;
using ChannelVolumes::kNorm;
using Kind = MixerTapState::Kind;

constexpr int64_t kOwnPID = 4242;
const uint32_t kHalf = ChannelVolumes::fromLinear(0.25);  // level 0.5

class MixerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("korvid-mixer-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        AudioHardwareState s;
        s.available = true;
        s.sinks = {device(0, "alpha", "Alpha"), device(1, "beta", "Beta")};
        s.defaultSink = "alpha";
        s.streams = {program(10, "player", 100), program(11, "radio", 101, /*corked=*/true)};
        hardware.setState(s);
        queue.runDue();
        make();
    }
    void TearDown() override {
        service.reset();
        std::filesystem::remove_all(folder);
    }

    void make() {
        service = std::make_unique<MixerService>(
            MixerService::Dependencies{hardware, queue, defaults, folder / MixerService::kJournalFileName, kOwnPID,
                                       [](const std::string& key) -> std::optional<MixerService::AppIdentity> {
                                           if (key == "org.example.Player")
                                               return MixerService::AppIdentity{"Example Player", "example-player"};
                                           return std::nullopt;
                                       }});
    }

    std::optional<MixerTapState> state(const std::string& key) const {
        const auto& map = service->states.value();
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
    const AudioStreamState& live(uint32_t index) const { return *hardware.state().stream(index); }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& app : service->apps.value()) names.push_back(app.name);
        return names;
    }

    std::filesystem::path folder;
    VirtualMainQueue queue;
    FakeAudioHardware hardware{queue};
    FakeUserDefaults defaults;
    std::unique_ptr<MixerService> service;
};

TEST_F(MixerServiceTest, GroupsStreamsIntoRowsAndHidesOursAndEvents) {
    hardware.update([](AudioHardwareState& s) {
        s.streams.push_back(stream(20,
                                   {{"application.id", "com.example.Browser.helper.Renderer"},
                                    {"application.process.id", "300"},
                                    {"application.name", "browser"}},
                                   true));
        s.streams.push_back(
            stream(21, {{"application.id", "com.example.Browser.Helper"}, {"application.process.id", "301"}}));
        s.streams.push_back(stream(22, {{"application.id", "org.example.Player"}, {"application.process.id", "302"}}));
        s.streams.push_back(stream(23, {{"application.process.id", "303"}, {"application.name", "mystery"}}));
        s.streams.push_back(program(24, "korvid", kOwnPID));
        s.streams.push_back(stream(25, {{"application.process.binary", "bell"}, {"media.role", "event"}}));
        s.streams.push_back(stream(26, {{"application.id", "dev.korvid.Korvid"}, {"application.process.id", "9"}}));
    });
    service->start();
    queue.runDue();
    EXPECT_TRUE(service->available.value());

    // Sorted by name without regard to case; "radio" is paused and has no setting, so no row.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"browser", "Example Player", "mystery", "player"}));
    const MixerApp& browser = service->apps.value()[0];
    EXPECT_EQ(browser.id, "com.example.Browser");
    EXPECT_EQ(browser.processes, (std::vector<uint32_t>{20, 21}));
    EXPECT_TRUE(browser.playing);  // one of its streams plays
    EXPECT_EQ(service->apps.value()[1].icon, std::optional<std::string>("example-player"));
    EXPECT_EQ(service->apps.value()[2].id, "pid:303");
    EXPECT_EQ(service->apps.value()[3].id, "player");

    // A paused app with a setting is listed.
    service->setLevel("radio", 0.5);
    queue.runDue();
    EXPECT_EQ(rowNames().back(), "radio");
}

TEST_F(MixerServiceTest, LevelsBuildRetuneAndEndTheVolumeChange) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.994);
    EXPECT_EQ(state("player"), MixerTapState::starting());
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::running());
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, ChannelVolumes::fromLinear(0.994 * 0.994)));

    service->setLevel("player", 0.5);
    queue.runDue();
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));
    EXPECT_FALSE(live(10).muted);

    service->toggleMute("player");
    queue.runDue();
    EXPECT_TRUE(live(10).muted);
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));  // the level stays for unmuting
    EXPECT_EQ(service->settings.value().at("player"), MixerSetting(0.5, true));

    // Level 0 keeps the mute; 0.3 unmutes.
    service->setLevel("player", 0.0);
    EXPECT_TRUE(service->settings.value().at("player").muted);
    service->setLevel("player", 0.3);
    EXPECT_FALSE(service->settings.value().at("player").muted);
    queue.runDue();

    // Full volume is no setting: the change ends and the stream gets its volume back.
    service->setLevel("player", 1.0);
    queue.runDue();
    EXPECT_EQ(service->settings.value().count("player"), 0u);
    EXPECT_FALSE(state("player"));
    EXPECT_EQ(live(10).volumes, (ChannelVolumes::Volumes{kNorm, kNorm}));
    EXPECT_FALSE(live(10).muted);
    EXPECT_FALSE(std::filesystem::exists(folder / MixerService::kJournalFileName));

    // Muting an app without a setting stores level 1, muted; reset stores nothing.
    service->toggleMute("radio");
    EXPECT_EQ(service->settings.value().at("radio"), MixerSetting(1.0, true));
    service->resetLevel("radio");
    EXPECT_EQ(service->settings.value().count("radio"), 0u);
}

TEST_F(MixerServiceTest, SettingsArePersistedWithoutProcessKeys) {
    hardware.update([](AudioHardwareState& s) { s.streams.push_back(stream(30, {{"application.process.id", "55"}})); });
    service->start();
    queue.runDue();
    service->setLevel("pid:55", 0.4);
    service->setLevel("player", 0.5);
    queue.runDue();
    EXPECT_EQ(state("pid:55"), MixerTapState::running());  // works during the run
    const auto stored = defaults.object(MixerService::kSettingsKey);
    ASSERT_TRUE(stored && stored->dataValue());
    const std::string text(stored->dataValue()->begin(), stored->dataValue()->end());
    EXPECT_EQ(text, R"({"player":{"level":0.5,"muted":false}})");

    // A new service reads the stored map; undecodable data gives none.
    service.reset();
    make();
    EXPECT_EQ(service->settings.value().size(), 1u);
    defaults.set(MixerService::kSettingsKey, DefaultsValue(DefaultsValue::Data{'{', 'x'}));
    service.reset();
    make();
    EXPECT_TRUE(service->settings.value().empty());
}

TEST_F(MixerServiceTest, ADefaultOutputChangeRebuildsEveryTap) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    service->setLevel("radio", 0.5);
    queue.runDue();
    ASSERT_EQ(state("player"), MixerTapState::running());
    ASSERT_EQ(state("radio"), MixerTapState::running());
    hardware.clearWrites();

    hardware.update([](AudioHardwareState& s) { s.defaultSink = "beta"; });
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::running());
    EXPECT_EQ(state("radio"), MixerTapState::running());
    // Both were set again, and nothing was given back in between.
    int volumeWrites = 0;
    for (const auto& w : hardware.writes()) {
        if (w.what == "streamVolume") {
            ++volumeWrites;
            EXPECT_TRUE(ChannelVolumes::allEqual(w.volumes, kHalf)) << w.target;
        }
    }
    EXPECT_EQ(volumeWrites, 2);
    EXPECT_EQ(service->apps.value().size(), 2u);  // the rows remain

    // No default output: every change ends, none is built.
    hardware.update([](AudioHardwareState& s) { s.defaultSink.clear(); });
    queue.runDue();
    EXPECT_TRUE(service->states.value().empty());
}

TEST_F(MixerServiceTest, ARefusalFailsWithTheServerErrorAndIsRetriedWhenStreamsChange) {
    LogCapture log;
    service->start();
    queue.runDue();
    hardware.refuse("streamVolume:10", 1);
    service->setLevel("player", 0.5);
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::failed("set stream volume failed (-1)"));
    EXPECT_EQ(log.messages("app").back(), "mixer: player: set stream volume failed (-1)");

    // Echoes of other volume changes do not retry; a change of the stream list does.
    hardware.clearRefusals();
    hardware.update([](AudioHardwareState& s) { s.streams[1].volumes = {1, 1}; });
    queue.runDue();
    EXPECT_EQ(state("player")->kind, Kind::failed);
    hardware.update([](AudioHardwareState& s) { s.streams.push_back(program(12, "other", 102)); });
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::running());
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));

    // A stream that vanished while being set is no failure.
    hardware.refuse("streamVolume:12", AudioHardware::kNoEntity);
    service->setLevel("other", 0.5);
    queue.runDue();
    EXPECT_EQ(state("other"), MixerTapState::running());
}

TEST_F(MixerServiceTest, ANewStreamOfAnAppReplacesItsTap) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    queue.runDue();
    hardware.update([](AudioHardwareState& s) { s.streams.push_back(program(13, "player", 100)); });
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::running());
    EXPECT_TRUE(ChannelVolumes::allEqual(live(13).volumes, kHalf));
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));
}

TEST_F(MixerServiceTest, SilenceWhilePlayingIsNoticedAndASampleClearsIt) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    service->setLevel("radio", 0.5);  // paused: its silence never counts
    queue.runDue();
    ASSERT_TRUE(hardware.hasMeter(10));

    queue.advance(2.0);
    EXPECT_EQ(state("player"), MixerTapState::running());
    queue.advance(1.0);
    EXPECT_EQ(state("player"), MixerTapState::silent());
    EXPECT_EQ(state("radio"), MixerTapState::running());

    // One buffer through the tap callback with a sample in it.
    std::vector<float> in(2 * 64, 0.0f), out(2 * 64);
    in[5] = 0.01f;
    std::vector<TapRenderer::RawBuffer> inputs{{in.data(), 2, uint32_t(in.size() * 4)}};
    std::vector<TapRenderer::RawBuffer> outputs{{out.data(), 2, uint32_t(out.size() * 4)}};
    hardware.deliver(10, inputs, outputs);
    EXPECT_FLOAT_EQ(out[5], 0.01f * 0.25f);  // the tap's gain
    queue.advance(1.0);
    EXPECT_EQ(state("player"), MixerTapState::running());

    // Without level measurement there is no check at all.
    hardware.setMeasuresLevels(false);
    service->setLevel("player", 1.0);
    service->setLevel("radio", 1.0);
    queue.runDue();
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(MixerServiceTest, ShutdownGivesBackOnlyWhatStillHoldsOurValue) {
    hardware.update([](AudioHardwareState& s) {
        s.streams[0].volumes = {kNorm / 2, kNorm / 3};  // the user's own balance
    });
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    service->setLevel("radio", 0.5);
    queue.runDue();
    // Someone else changes the radio afterwards: theirs stands.
    hardware.update([](AudioHardwareState& s) { s.streams[1].volumes = {7, 7}; });
    queue.runDue();

    service->shutdown();
    queue.runDue();
    EXPECT_EQ(live(10).volumes, (ChannelVolumes::Volumes{kNorm / 2, kNorm / 3}));
    EXPECT_EQ(live(11).volumes, (ChannelVolumes::Volumes{7, 7}));
    EXPECT_FALSE(std::filesystem::exists(folder / MixerService::kJournalFileName));
}

// A sound server that does not take the volumes back at quit, or does not
// confirm it within the quit's short wait, is not waited for longer: what
// was changed stays in the journal, and the next start gives it back.
TEST_F(MixerServiceTest, VolumesAServerDoesNotTakeBackAtQuitAreGivenBackAtTheNextStart) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    queue.runDue();
    hardware.refuse("streamVolume", 1);
    hardware.flushConfirms = false;
    service->shutdown(0.25);
    queue.runDue();
    ASSERT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));
    EXPECT_TRUE(std::filesystem::exists(folder / MixerService::kJournalFileName));

    hardware.clearRefusals();
    hardware.flushConfirms = true;
    service.reset();
    // Without the level chosen, what the stream shows next is what was given back.
    defaults.remove(MixerService::kSettingsKey);
    make();
    service->start();
    queue.runDue();
    EXPECT_EQ(live(10).volumes, (ChannelVolumes::Volumes{kNorm, kNorm}));
}

TEST_F(MixerServiceTest, TheNextStartGivesBackWhatACrashLeftChanged) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    service->setLevel("radio", 0.5);
    queue.runDue();
    ASSERT_TRUE(std::filesystem::exists(folder / MixerService::kJournalFileName));
    // A crash: the service ends without giving anything back, and its settings are lost.
    service.reset();
    defaults.remove(MixerService::kSettingsKey);
    // Meanwhile the radio's stream index went to another program.
    hardware.update([](AudioHardwareState& s) {
        s.streams[1] = program(11, "intruder", 999);
        s.streams[1].volumes = {kHalf, kHalf};
    });
    queue.runDue();
    EXPECT_TRUE(ChannelVolumes::allEqual(live(10).volumes, kHalf));

    make();
    service->start();
    queue.runDue();
    EXPECT_EQ(live(10).volumes, (ChannelVolumes::Volumes{kNorm, kNorm}));
    EXPECT_TRUE(ChannelVolumes::allEqual(live(11).volumes, kHalf)) << "index and process must both match";
}

TEST_F(MixerServiceTest, AnEndedStreamsVolumeGoesToTheAppsNextStreamOnceNoChangeIsWanted) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    queue.runDue();
    // The stream ends; the server would start the app's next stream at our value.
    hardware.update([](AudioHardwareState& s) { s.streams.erase(s.streams.begin()); });
    queue.runDue();
    service->resetLevel("player");
    queue.runDue();
    AudioStreamState next = program(14, "player", 100);
    next.volumes = {kHalf, kHalf};
    hardware.update([next](AudioHardwareState& s) { s.streams.push_back(next); });
    queue.runDue();
    EXPECT_EQ(live(14).volumes, (ChannelVolumes::Volumes{kNorm, kNorm}));

    // Only once: a later stream at that volume is the user's business.
    AudioStreamState later = program(15, "player", 100);
    later.volumes = {kHalf, kHalf};
    hardware.update([later](AudioHardwareState& s) { s.streams.push_back(later); });
    queue.runDue();
    EXPECT_TRUE(ChannelVolumes::allEqual(live(15).volumes, kHalf));
}

TEST_F(MixerServiceTest, AnEndedStreamsPriorVolumeStandsForTheNextStreamWhileTheChangeLasts) {
    service->start();
    queue.runDue();
    service->setLevel("player", 0.5);
    queue.runDue();
    hardware.update([](AudioHardwareState& s) { s.streams.erase(s.streams.begin()); });
    queue.runDue();
    AudioStreamState next = program(14, "player", 100);
    next.volumes = {kHalf, kHalf};
    hardware.update([next](AudioHardwareState& s) { s.streams.push_back(next); });
    queue.runDue();
    EXPECT_EQ(state("player"), MixerTapState::running());
    service->resetLevel("player");
    queue.runDue();
    EXPECT_EQ(live(14).volumes, (ChannelVolumes::Volumes{kNorm, kNorm}));
}

// A volume change journaled on a full disk reaches the journal by itself once
// there is room, or when the service goes: a crash after it leaves the record
// the next start gives back.
TEST_F(MixerServiceTest, AJournalWriteThatFailedIsMadeByItselfOnceThereIsRoomAndWhenTheServiceGoes) {
    const auto journaled = [&] {
        MixerJournal journal(folder / MixerService::kJournalFileName);
        journal.load(queue.now());
        return journal.records().empty() ? 0u : journal.records()[0].volume;
    };
    for (const bool whenItGoes : {false, true}) {
        SCOPED_TRACE(whenItGoes ? "when the service goes" : "by itself");
        SetUp();
        service->start();
        queue.runDue();
        service->setLevel("player", 0.5);
        queue.runDue();
        ASSERT_EQ(journaled(), kHalf);
        {
            FullDisk full;
            service->setLevel("player", 0.3);
            queue.advance(whenItGoes ? 0.5 : 30);
            EXPECT_EQ(journaled(), kHalf);
        }
        const uint32_t set = live(10).volumes.front();
        ASSERT_NE(set, kHalf);
        if (whenItGoes)
            service.reset();
        else
            queue.advance(15);
        EXPECT_EQ(journaled(), set);
        TearDown();
    }
}

TEST_F(MixerServiceTest, UnavailableServerMeansNoRows) {
    hardware.setState(AudioHardwareState{});
    queue.runDue();
    service->start();
    queue.runDue();
    EXPECT_FALSE(service->available.value());
    EXPECT_TRUE(service->apps.value().empty());
    LogCapture log;
    service->openPrivacySettings();
    EXPECT_EQ(log.messages("app").size(), 1u);
}

TEST(MixerServiceLookup, NamesAndIconsComeFromDesktopEntriesLookedUpOncePerKey) {
    FakeWorkspace workspace;
    DesktopEntry player;
    player.id = "org.example.Player";
    player.name = "Example Player";
    player.icon = "example-player";
    DesktopEntry plain;
    plain.id = "plain";
    plain.name = "Plain";
    DesktopEntry nameless;
    nameless.id = "nameless";
    for (const auto& entry : {player, plain, nameless}) workspace.install(entry);
    const auto lookup = MixerService::workspaceLookup(workspace);

    const auto found = lookup("org.example.Player");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Example Player");
    EXPECT_EQ(found->icon, std::optional<std::string>("example-player"));
    ASSERT_TRUE(lookup("plain"));
    EXPECT_EQ(lookup("plain")->icon, std::nullopt);
    EXPECT_FALSE(lookup("nameless"));  // the stream's own name is better than none
    EXPECT_FALSE(lookup("missing"));

    // Answers are kept: an entry installed later is not seen by the same lookup.
    DesktopEntry late;
    late.id = "missing";
    late.name = "Late";
    workspace.install(late);
    EXPECT_FALSE(lookup("missing"));
    EXPECT_TRUE(MixerService::workspaceLookup(workspace)("missing"));
}

}  // namespace

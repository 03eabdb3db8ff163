// The profile service: loading and saving profiles.json, evaluating on the
// virtual clock, applying the decision to the wings, the explanation, the
// edits, export and import.

#include "IslandCore/Profiles/ProfileSupport.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/OwnFolders.h"
#include "tests/Services/Profiles/ProfilesTestBench.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sys/stat.h>

namespace {

using ProfilesTesting::ProfilesBench;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

Strings ids(const std::vector<IslandProfile>& profiles) {
    Strings out;
    for (const auto& p : profiles) out.push_back(p.id);
    return out;
}
Strings ids(const std::vector<ProfileRule>& rules) {
    Strings out;
    for (const auto& r : rules) out.push_back(r.id);
    return out;
}

class ProfileServiceTest : public ProfilesBench {
protected:
    Strings profileLines() const {
        Strings lines;
        for (const auto& line : log.messages("island"))
            if (line.starts_with("Profile ")) lines.push_back(line);
        return lines;
    }
    LogCapture log;
};

TEST_F(ProfileServiceTest, WithoutAFileTheBuiltInsAndNothingWritten) {
    start();
    EXPECT_EQ(ids(service->profiles().value()), (Strings{"default", "meeting", "coding", "media"}));
    EXPECT_EQ(ids(service->rules().value()), (Strings{"builtin.meeting", "builtin.media", "builtin.coding"}));
    queue.advance(10);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(service->decision().value(), ProfileService::Decision{});
    EXPECT_FALSE(service->activeProfile());
    EXPECT_EQ(service->activeProfileForDisplay().id, "default");

    service->deleteRule("builtin.media");
    ASSERT_TRUE(fs::exists(file()));
    const ProfileSet stored = ProfileSet::decode(readFile(file()));
    EXPECT_EQ(ids(stored.rules), (Strings{"builtin.meeting", "builtin.coding"}));
}

TEST_F(ProfileServiceTest, LoadingCompletesBuiltInsAndMovesAnUnreadableFileAside) {
    writeFile(R"({"profiles":[{"id":"mine","name":"Mine","symbol":"star","suppressedActivities":[]},)"
              R"({"id":"default","name":"Plain","symbol":"circle","suppressedActivities":[]}],"rules":[]})");
    makeService();
    EXPECT_EQ(ids(service->profiles().value()), (Strings{"mine", "default", "meeting", "coding", "media"}));
    EXPECT_EQ(service->profiles().value()[1].name, "Plain") << "a stored built-in is kept as stored";
    EXPECT_TRUE(service->rules().value().empty());
    service.reset();

    // No "rules": the whole file is unreadable; it is kept aside before the first save.
    const std::string damaged = R"({"profiles":[]})";
    writeFile(damaged);
    makeService();
    EXPECT_EQ(service->profiles().value().size(), 4u);
    EXPECT_EQ(service->rules().value().size(), 3u);
    EXPECT_EQ(readFile(file()), damaged) << "nothing written on load";
    service->addProfile();
    const auto seconds = static_cast<long long>(queue.now().secondsSince1970);
    const fs::path aside = folder / ("profiles.json.unreadable-" + std::to_string(seconds));
    EXPECT_EQ(readFile(aside), damaged);
    EXPECT_EQ(ProfileSet::decode(readFile(file())).profiles.size(), 5u);
    service->addProfile();
    EXPECT_EQ(readFile(aside), damaged) << "moved aside once";
}

TEST_F(ProfileServiceTest, SwitchesAfterTheHoldAndLogsEachProfileChangeOnce) {
    start();
    queue.advance(1);
    front("Code");
    queue.advance(3.04);
    EXPECT_EQ(service->decision().value().profileID, "default") << "held";
    queue.advance(0.01);
    EXPECT_EQ(service->decision().value(),
              (ProfileService::Decision{
                  "coding", "builtin.coding", false, {{ProfileCondition::CategoryFrontmost{AppCategory::ides}}}}));
    EXPECT_EQ(service->activeProfile()->id, "coding");
    EXPECT_EQ(service->explanation(), "Coding \u2014 rule \u201cCoding\u201d: IDE frontmost");

    // Reasons alone change: published, not logged.
    int decisions = 0;
    Cancellable watch = service->decision().publisher().dropFirst().sink([&](const auto&) { ++decisions; });
    service->update(
        ProfileRule{"builtin.coding",
                    "Coding",
                    true,
                    10,
                    false,
                    {{ProfileCondition::CategoryFrontmost{AppCategory::ides}}, {ProfileCondition::OnPower{true}}},
                    "coding"});
    EXPECT_EQ(decisions, 1);
    EXPECT_EQ(service->decision().value().reasons.size(), 2u);

    front("VLC");
    queue.advance(3.05);
    EXPECT_EQ(service->decision().value().profileID, "media");
    service->choose("meeting");
    EXPECT_EQ(service->explanation(), "Meeting (chosen by you)");
    EXPECT_EQ(profileLines(), (Strings{"Profile \u2192 coding rule=builtin.coding",
                                       "Profile \u2192 media rule=builtin.media", "Profile \u2192 meeting rule=-"}));
}

TEST_F(ProfileServiceTest, SuppressedWingsLeaveAndComeBack) {
    start();
    postWing("music", 40);
    postWing("music.lyrics", 30);
    postWing("downloads", 60, 10.0);
    queue.runDue();
    service->choose("meeting");  // holds back music and downloads
    EXPECT_FALSE(queuedPriority("music"));
    EXPECT_FALSE(queuedPriority("music.lyrics"));
    EXPECT_FALSE(queuedPriority("downloads"));
    EXPECT_EQ(activities.count().value(), 0);
    postWing("downloads", 60, 10.0);
    EXPECT_FALSE(queuedPriority("downloads")) << "a post while suppressed stays held";

    queue.advance(4);
    service->choose("default");
    EXPECT_EQ(queuedPriority("music"), 40) << "back at its recorded priority";
    EXPECT_EQ(queuedPriority("music.lyrics"), 30);
    EXPECT_EQ(queuedPriority("downloads"), 60);
    queue.advance(5.9);
    EXPECT_TRUE(queuedPriority("downloads"));
    queue.advance(0.2);
    EXPECT_FALSE(queuedPriority("downloads")) << "it kept its dismissal deadline";

    // Editing the active profile's suppressions applies at once.
    service->choose("coding");
    EXPECT_EQ(queuedPriority("music"), 40);
    IslandProfile coding = *service->activeProfile();
    coding.suppressedActivities = {"music"};
    service->update(coding);
    EXPECT_FALSE(queuedPriority("music"));
    EXPECT_TRUE(queuedPriority("music.lyrics") == std::nullopt);
}

TEST_F(ProfileServiceTest, AProfileThatGoesIsNoLongerInForce) {
    start();
    postWing("music", 40);
    queue.runDue();
    std::vector<std::optional<std::string>> seen;
    Cancellable watching = service->activeProfileChanges().sink([&](const std::optional<IslandProfile>& p) {
        seen.push_back(p ? std::optional<std::string>(p->id) : std::nullopt);
    });

    const struct {
        const char* name;
        std::function<void(const std::string& id)> removal;
    } removals[] = {
        {"deleted", [&](const std::string& id) { service->deleteProfile(id); }},
        {"reset away", [&](const std::string&) { service->resetToBuiltIns(); }},
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.name);
        IslandProfile quiet = service->addProfile();
        quiet.suppressedActivities = {"music"};
        service->update(quiet);
        service->choose(quiet.id);
        ASSERT_EQ(service->activeProfile(), quiet);
        EXPECT_FALSE(queuedPriority("music"));

        seen.clear();
        r.removal(quiet.id);
        EXPECT_EQ(service->decision().value().profileID, quiet.id) << "the choice still names it";
        EXPECT_EQ(service->activeProfile(), std::nullopt);
        EXPECT_EQ(service->activeProfileForDisplay().id, "default");
        EXPECT_EQ(queuedPriority("music"), 40) << "nothing is held back any more";
        postWing("music", 40);
        EXPECT_EQ(queuedPriority("music"), 40);
        EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt})) << "announced once";
    }
}

TEST_F(ProfileServiceTest, Explanations) {
    start();
    EXPECT_EQ(service->explanation(), "Default (no rule matches)");
    settings->profilesPaused.set(true);
    queue.runDue();
    EXPECT_EQ(service->explanation(), "Default (automatic switching paused)");
    settings->profilesPaused.set(false);

    // A rule named "%@" is shown as it is.
    service->update(ProfileRule{"r", "%@", true, 50, true, {{ProfileCondition::OnPower{true}}}, "media"});
    queue.advance(3.1);
    EXPECT_EQ(service->explanation(), "Media \u2014 rule \u201c%@\u201d: on power");
    // Its rule deleted meanwhile, the decision falls back to the other texts.
    service->deleteRule("r");
    settings->profileHoldSeconds.set(1000);
    queue.runDue();
    EXPECT_EQ(service->decision().value().ruleID, "r") << "still held";
    EXPECT_EQ(service->explanation(), "Media (no rule matches)");
}

TEST_F(ProfileServiceTest, HoldAsReadAndDisabling) {
    settings->profileHoldSeconds.set(std::nan(""));
    start();
    EXPECT_EQ(service->holdTime(), 3);
    EXPECT_TRUE(std::isnan(settings->profileHoldSeconds.value())) << "the stored value stays";
    front("Code");
    queue.advance(2.9);
    EXPECT_EQ(service->decision().value().profileID, "default");
    queue.advance(0.2);
    EXPECT_EQ(service->decision().value().profileID, "coding");

    settings->profileHoldSeconds.set(-5);
    queue.runDue();
    EXPECT_EQ(service->holdTime(), 0);
    front("VLC");
    EXPECT_EQ(service->decision().value().profileID, "coding");
    queue.runDue();
    EXPECT_EQ(service->decision().value().profileID, "media") << "no hold";

    service->choose("meeting");
    settings->profilesEnabled.set(false);
    queue.runDue();
    EXPECT_EQ(service->decision().value(), ProfileService::Decision{}) << "off ends the manual choice too";
    EXPECT_FALSE(context->isTicking());
}

TEST_F(ProfileServiceTest, MinuteTicksFollowTimeRules) {
    start();
    EXPECT_TRUE(context->isTicking()) << "the built-in meeting rule reads the calendar";
    service->update(ProfileRule{
        "builtin.meeting", "Meeting", false, 30, false, {{ProfileCondition::CalendarEventInProgress{}}}, "meeting"});
    EXPECT_FALSE(context->isTicking());
    service->update(ProfileRule{"t", "Night", true, 1, false, {{ProfileCondition::TimeRange{1320, 360, {}}}}, "media"});
    EXPECT_TRUE(context->isTicking());
}

TEST_F(ProfileServiceTest, ChoosingReadsTheTimeOfTheChoice) {
    // A rule that holds only in the first ten minutes of the day; no ticks
    // while switching is off, so the sampled snapshot grows old.
    writeFile(R"({"profiles":[],"rules":[{"id":"early","name":"Early","enabled":true,"priority":5,"matchAll":true,)"
              R"("conditions":[{"timeRange":{"startMinute":0,"endMinute":10,"weekdays":[]}}],"profileID":"coding"}]})");
    settings->profilesEnabled.set(false);
    start();
    queue.advance(20 * 60);
    service->choose("media");
    settings->profilesEnabled.set(true);
    queue.advance(5);
    EXPECT_EQ(service->decision().value().profileID, "media")
        << "no rule won when the choice was made, and none wins now";
}

TEST_F(ProfileServiceTest, EditsOfProfilesAndRules) {
    start();
    IslandProfile custom = service->addProfile();
    EXPECT_TRUE(custom.id.starts_with("custom."));
    EXPECT_EQ(custom.id.size(), 15u);
    EXPECT_EQ(custom.id, [&] {
        std::string lower = custom.id;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }());
    EXPECT_EQ(custom.name, "New Profile");
    EXPECT_EQ(custom.symbol, "star");

    ProfileRule rule = service->addRule();
    EXPECT_EQ(rule.profileID, "meeting") << "the first profile that is not the default";
    EXPECT_EQ(rule.priority, 5);
    EXPECT_TRUE(rule.matchAll);
    rule.profileID = custom.id;
    service->update(rule);

    service->deleteProfile("meeting");
    EXPECT_EQ(service->profiles().value().size(), 5u) << "built-ins stay";
    service->deleteProfile(custom.id);
    EXPECT_EQ(ids(service->profiles().value()), (Strings{"default", "meeting", "coding", "media"}));
    const ProfileRule stored = service->rules().value().back();
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.profileID, "default");
    EXPECT_EQ(ProfileSet::decode(readFile(file())).rules.back(), stored) << "saved";

    service->resetToBuiltIns();
    EXPECT_EQ(service->rules().value(), ProfileSupport::builtInRules());
}

TEST_F(ProfileServiceTest, ExportAndImport) {
    start();
    EXPECT_FALSE(service->importJSON()) << "cancelled";
    files.saveAnswer = folder / "out.json";
    service->exportJSON();
    EXPECT_EQ(files.proposedNames, Strings{"Korvid Profiles.json"});
    EXPECT_EQ(ProfileSet::decode(readFile(folder / "out.json")),
              (ProfileSet{service->profiles().value(), service->rules().value()}));

    std::ofstream(folder / "bad.json") << R"({"profiles":[],"rules":[{}]})";
    files.openAnswer = folder / "bad.json";
    EXPECT_FALSE(service->importJSON());
    EXPECT_EQ(service->rules().value().size(), 3u);

    std::ofstream(folder / "in.json")
        << R"({"profiles":[{"id":"x","name":"X","symbol":"s","suppressedActivities":[]}],)"
           R"("rules":[{"id":"r1","name":"R","enabled":true,"priority":1,"matchAll":false,)"
           R"("conditions":[{"micInUse":{}}],"profileID":"x"}]})";
    files.openAnswer = folder / "in.json";
    EXPECT_TRUE(service->importJSON());
    EXPECT_EQ(ids(service->profiles().value()), (Strings{"x", "default", "meeting", "coding", "media"}));
    EXPECT_EQ(ids(service->rules().value()), Strings{"r1"});
    EXPECT_EQ(ProfileSet::decode(readFile(file())).rules.size(), 1u);
}

// A panel that answers with a file in Korvid's own folders (the support
// folder's lock file): nothing is written there, and the log says why.
TEST_F(ProfileServiceTest, ExportRefusesAFileInKorvidsOwnFoldersAndLogsWhy) {
    start();
    const fs::path lock = folder / "Korvid.lock";
    std::ofstream(lock) << "1234 5678\n";
    struct stat before {};
    ASSERT_EQ(::stat(lock.c_str(), &before), 0);
    OwnFolders::set({folder});
    files.saveAnswer = lock;
    service->exportJSON();
    OwnFolders::set({});
    struct stat after {};
    ASSERT_EQ(::stat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the lock file was replaced";
    EXPECT_EQ(readFile(lock), "1234 5678\n");
    const Strings lines = log.messages("app");
    EXPECT_NE(std::find(lines.begin(), lines.end(), OwnFolders::kRefusal), lines.end())
        << "the log said: " << ::testing::PrintToString(lines);
}

}  // namespace

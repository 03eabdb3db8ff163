#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Linux/JsonUserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Data = DefaultsValue::Data;
using M = KeyCombo::Modifiers;

Data jsonData(const std::string& text) { return Data(text.begin(), text.end()); }

class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("korvid-settings-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

const char* const kValidClients =
    R"([{"id":"6F1B0E0C-1111-4A4A-9C9C-000000000001","name":"script","tokenHash":"00","scopes":["activities","shelf"],"created":1700000000.5}])";

// What each key holds after a reset, written out from the settings table
// independently of the code: the keys, stored kinds and defaults.
std::map<std::string, DefaultsValue> expectedStoredDefaults() {
    const DefaultsValue::Array excluded{"com.apple.keychainaccess",
                                        "com.apple.Passwords",
                                        "com.1password.1password",
                                        "com.agilebits.onepassword7",
                                        "com.bitwarden.desktop",
                                        "org.keepassxc.keepassxc",
                                        "org.keepassxc.KeePassXC",
                                        "bitwarden",
                                        "1password",
                                        "keepass2",
                                        "org.gnome.World.Secrets",
                                        "org.gnome.seahorse.Application",
                                        "org.kde.kwalletmanager5"};
    return {
        {"OpenDelay", 0.15},
        {"CloseDelay", 0.35},
        {"DisplayMode", "automatic"},
        {"HideInFullscreen", true},
        {"PillOnPlainScreens", true},
        {"ShowMenuBarIcon", true},
        {"HapticsEnabled", true},
        {"SectionOrder", DefaultsValue::Array{}},
        {"DisabledSections", DefaultsValue::Array{}},
        {"MusicLiveActivity", true},
        {"MusicFirstWhilePlaying", true},
        {"MusicLeftWing", "artwork"},
        {"MusicRightWing", "equalizer"},
        {"MusicShowAlbum", true},
        {"MusicShowSource", true},
        {"MusicShowModes", true},
        {"MusicShowLyrics", true},
        {"ClaudeActivity", true},
        {"ClaudeDoneSound", true},
        {"ClipboardHUD", true},
        {"IslandTrim", "blossom"},
        {"APIEnabled", false},
        {"IslandTrimColors", DefaultsValue::Dictionary{}},
        {"ClipboardHUDDuration", 2.5},
        {"MusicLiveEqualizer", true},
        {"MusicProgressStyle", "bloom"},
        {"ShelfHotCorner", "bottomLeft"},
        {"ShelfHotZoneSize", 10.0},
        {"ShelfShakeToSummon", true},
        {"ShelfRevealOnDrag", true},
        {"ShelfRemoveAfterDrag", false},
        {"ShelfExpiry", "off"},
        {"ShelfPeekHandle", false},
        {"ShelfRecipes",
         jsonData(
             R"([{"id":"builtin.web","name":"Web image","steps":[{"resize":{"maxDimension":1600}},{"convert":{"format":"jpeg","quality":0.8}},{"stripMetadata":{}}]},)"
             R"({"id":"builtin.share","name":"Small for sharing","steps":[{"resize":{"maxDimension":1080}},{"convert":{"format":"heic","quality":0.7}},{"stripMetadata":{}}]}])")},
        {"ShelfDestinations", DefaultsValue::Array{}},
        {"ShelfActionUsage", DefaultsValue::Dictionary{}},
        {"ClipboardEnabled", true},
        {"ClipboardPaused", false},
        {"ClipboardLimit", 200},
        {"ClipboardAutoClear", 0.0},
        {"ClipboardClearOnSleep", false},
        {"ClipboardClearOnLock", false},
        {"ClipboardDirectPaste", false},
        {"ClipboardExcludedApps", excluded},
        {"HotKeys",
         jsonData(R"({"summonShelf":{"keyCode":1,"modifiers":3},"addClipboardToShelf":{"keyCode":9,"modifiers":10},)"
                  R"("clipboardHistory":{"keyCode":9,"modifiers":3}})")},
        {"WeatherEnabled", false},
        {"WeatherLocation", jsonData("null")},
        {"VideoWatchLog", false},
        {"IslandSize", "medium"},
        {"IslandCustomWidth", 1.0},
        {"IslandCustomHeight", 1.0},
        {"ProfilesEnabled", true},
        {"ProfilesPaused", false},
        {"ProfileHoldSeconds", 3.0},
        {"AILiveActivity", true},
        {"AIShowRemaining", false},
        {"AILimitAlerts", true},
        {"AILiveTools", DefaultsValue::Array{}},
        {"AILiveMinutes", 5},
        {"SectionButtonPlacement", "sides"},
        {"SectionSides", jsonData("{}")},
        {"PomodoroPlan", jsonData(R"({"work":1500,"shortBreak":300,"longBreak":900,"sessionsPerSet":4})")},
        {"PomodoroAutoStart", false},
        {"TimerSound", true},
        {"CalendarActivity", true},
        {"CalendarLeadMinutes", 5},
        {"CalendarHidden", DefaultsValue::Array{}},
        {"KeepAwakeMode", jsonData(R"({"off":{}})")},
        {"KeepAwakeDisplay", true},
        {"BatteryAlerts", true},
        {"BatteryChargingActivity", true},
        {"BatteryLowThreshold", 20},
        {"AccessoryConnectActivity", true},
        {"AccessoryLowAlerts", true},
        {"NotificationMirror", false},
        {"DownloadsActivity", true},
    };
}

// Equal stored values; data blobs of JSON text compare as JSON (member order is free).
void expectSameStored(const std::string& key, const DefaultsValue& actual, const DefaultsValue& expected) {
    if (expected.dataValue() && actual.dataValue()) {
        const auto& a = *actual.dataValue();
        const auto& e = *expected.dataValue();
        EXPECT_EQ(json::parse(a.begin(), a.end()), json::parse(e.begin(), e.end())) << key;
    } else {
        EXPECT_EQ(actual, expected) << key;
    }
}

class SettingsStoreTest : public ::testing::Test {
protected:
    FakeUserDefaults defaults;
    TempFolder support;
};

TEST_F(SettingsStoreTest, AFreshDomainGivesEveryDefaultAndWritesNothing) {
    SettingsStore store(defaults, support.path());
    ASSERT_EQ(store.settings().size(), 79u);
    std::set<std::string> keys;
    for (const SettingBase* setting : store.settings()) {
        EXPECT_TRUE(setting->isDefault()) << setting->key();
        keys.insert(setting->key());
    }
    EXPECT_EQ(keys.size(), 79u) << "keys are unique";
    EXPECT_TRUE(defaults.writes().empty());
    EXPECT_TRUE(defaults.keys().empty());

    EXPECT_FALSE(store.apiEnabled.value());
    EXPECT_FALSE(store.specificDisplayID.value());
    EXPECT_FALSE(store.lyricsOnlineLookup.value());
    EXPECT_FALSE(store.weatherLocation.value());
    EXPECT_FALSE(store.downloadsFolder.value());
    EXPECT_EQ(store.hotKeys.value().size(), 3u);
    EXPECT_EQ(store.clipboardExcludedApps.value().size(), 13u);
    EXPECT_EQ(store.shelfRecipes.value(), ShelfRecipe::defaults());
}

TEST_F(SettingsStoreTest, ResetWritesEveryDefaultAndLeavesOtherKeysAlone) {
    support.write("api-clients.json", kValidClients);
    defaults.seed("OnboardingCompleted", true);
    defaults.seed("TimerState", jsonData("{}"));
    defaults.seed("SpecificDisplayID", 5);
    defaults.seed("DownloadsFolderBookmark", Data{1, 2});
    defaults.seed("IslandTrim", "neon");
    SettingsStore store(defaults, support.path());
    ASSERT_TRUE(store.apiEnabled.value()) << "approved clients exist";
    store.lyricsOnlineLookup.set(true);
    store.weatherLocation.set(WeatherLocation{"Oslo", 59.9, 10.7});
    defaults.clearWrites();

    int willChange = 0;
    auto signal = store.objectWillChange().sink([&](std::monostate) { ++willChange; });
    store.resetAll();

    EXPECT_EQ(willChange, 79);
    ASSERT_GE(defaults.writes().size(), 79u);
    for (std::size_t i = 0; i < 79; ++i) EXPECT_FALSE(defaults.writes()[i].value) << "removals come first";
    const auto expected = expectedStoredDefaults();
    ASSERT_EQ(expected.size(), 76u);
    for (const auto& [key, value] : expected) {
        auto stored = defaults.object(key);
        ASSERT_TRUE(stored) << key;
        expectSameStored(key, *stored, value);
    }
    auto keys = defaults.keys();
    EXPECT_EQ(keys.size(), 76u + 2u);
    EXPECT_EQ(defaults.object("OnboardingCompleted"), DefaultsValue(true));
    EXPECT_TRUE(defaults.contains("TimerState"));
    for (const char* absent : {"SpecificDisplayID", "LyricsOnlineLookup", "DownloadsFolderBookmark"})
        EXPECT_FALSE(defaults.contains(absent)) << absent;
    for (const SettingBase* setting : store.settings()) EXPECT_TRUE(setting->isDefault()) << setting->key();

    SettingsStore relaunched(defaults, support.path());
    EXPECT_FALSE(relaunched.apiEnabled.value()) << "a reset turns the API off for good";
}

TEST_F(SettingsStoreTest, ResetOfAFileBackedStoreWritesTheFileOnceWithTheDefaults) {
    const fs::path file = support.path() / "config" / "defaults.json";
    JsonUserDefaults domain(file);
    domain.set("OnboardingCompleted", true);
    SettingsStore store(domain, support.path());
    store.openDelay.set(0.9);
    store.islandTrim.set(IslandTrimStyle::neon);
    domain.flush();
    const std::int64_t before = domain.fileWrites();

    store.resetAll();
    domain.flush();
    EXPECT_EQ(domain.fileWrites() - before, 1) << "a reset is one write, not one per key";

    JsonUserDefaults reread(file);
    EXPECT_EQ(reread.keys().size(), 76u + 1u);
    for (const auto& [key, value] : expectedStoredDefaults()) {
        auto stored = reread.object(key);
        ASSERT_TRUE(stored) << key;
        expectSameStored(key, *stored, value);
    }
    EXPECT_EQ(reread.object("OnboardingCompleted"), DefaultsValue(true));
}

struct ReadCase {
    const char* name;
    const char* key;
    DefaultsValue stored;
    std::function<void(const SettingsStore&)> check;
};

TEST_F(SettingsStoreTest, StoredValuesReadBackByTheRuleOfTheirKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ReadCase cases[] = {
        {"real from a string", "OpenDelay", "abc", [](const auto& s) { EXPECT_EQ(s.openDelay.value(), 0.15); }},
        {"real from an integer", "OpenDelay", 2, [](const auto& s) { EXPECT_EQ(s.openDelay.value(), 2.0); }},
        {"real not finite", "CloseDelay", nan, [](const auto& s) { EXPECT_EQ(s.closeDelay.value(), 0.35); }},
        {"real infinite", "ShelfHotZoneSize", std::numeric_limits<double>::infinity(),
         [](const auto& s) { EXPECT_EQ(s.shelfHotZoneSize.value(), 10.0); }},
        {"real beyond whole numbers", "ClipboardAutoClear", 1e300,
         [](const auto& s) { EXPECT_EQ(s.clipboardAutoClear.value(), 0.0); }},
        {"real negative", "IslandCustomWidth", -0.5,
         [](const auto& s) { EXPECT_EQ(s.islandCustomWidth.value(), -0.5); }},
        {"enum other case", "DisplayMode", "Automatic",
         [](const auto& s) { EXPECT_EQ(s.displayMode.value(), DisplayMode::automatic); }},
        {"enum exact", "DisplayMode", "followCursor",
         [](const auto& s) { EXPECT_EQ(s.displayMode.value(), DisplayMode::followCursor); }},
        {"enum unknown", "IslandTrim", "x",
         [](const auto& s) { EXPECT_EQ(s.islandTrim.value(), IslandTrimStyle::blossom); }},
        {"enum renamed key", "SectionButtonPlacement", "hidden",
         [](const auto& s) { EXPECT_EQ(s.buttonPlacement.value(), SectionButtonPlacement::hidden); }},
        {"bool from 0", "HideInFullscreen", 0, [](const auto& s) { EXPECT_FALSE(s.hideInFullscreen.value()); }},
        {"bool from 1.0", "ShelfPeekHandle", 1.0, [](const auto& s) { EXPECT_TRUE(s.shelfPeekHandle.value()); }},
        {"bool from 2", "ShelfRemoveAfterDrag", 2, [](const auto& s) { EXPECT_FALSE(s.shelfRemoveAfterDrag.value()); }},
        {"bool from a string", "HapticsEnabled", "false", [](const auto& s) { EXPECT_TRUE(s.hapticsEnabled.value()); }},
        {"integer from a whole real", "ClipboardLimit", 3.0,
         [](const auto& s) { EXPECT_EQ(s.clipboardLimit.value(), 3); }},
        {"integer from a fraction", "ClipboardLimit", 3.5,
         [](const auto& s) { EXPECT_EQ(s.clipboardLimit.value(), 200); }},
        {"integer out of range", "AILiveMinutes", 1e19, [](const auto& s) { EXPECT_EQ(s.aiLiveMinutes.value(), 5); }},
        {"integer from NaN", "BatteryLowThreshold", nan,
         [](const auto& s) { EXPECT_EQ(s.batteryLowThreshold.value(), 20); }},
        {"display ID", "SpecificDisplayID", std::int64_t{4294967295},
         [](const auto& s) { EXPECT_EQ(s.specificDisplayID.value(), 4294967295u); }},
        {"display ID negative", "SpecificDisplayID", -1,
         [](const auto& s) { EXPECT_FALSE(s.specificDisplayID.value()); }},
        {"display ID too large", "SpecificDisplayID", std::int64_t{4294967296},
         [](const auto& s) { EXPECT_FALSE(s.specificDisplayID.value()); }},
        {"display ID from a string", "SpecificDisplayID", "7",
         [](const auto& s) { EXPECT_FALSE(s.specificDisplayID.value()); }},
        {"optional bool", "LyricsOnlineLookup", false,
         [](const auto& s) { EXPECT_EQ(s.lyricsOnlineLookup.value(), std::optional<bool>(false)); }},
        {"string list with a number", "SectionOrder", DefaultsValue::Array{"a", 1},
         [](const auto& s) { EXPECT_TRUE(s.sectionOrder.value().empty()); }},
        {"empty excluded apps stay empty", "ClipboardExcludedApps", DefaultsValue::Array{},
         [](const auto& s) { EXPECT_TRUE(s.clipboardExcludedApps.value().empty()); }},
        {"set collapses duplicates", "DisabledSections", DefaultsValue::Array{"music", "clipboard", "music"},
         [](const auto& s) {
             EXPECT_EQ(s.disabledSections.value(), (std::set<std::string>{"clipboard", "music"}));
         }},
        {"string map", "IslandTrimColors", DefaultsValue::Dictionary{{"sparkles", "gold"}},
         [](const auto& s) { EXPECT_EQ(s.islandTrimColors.value().at("sparkles"), "gold"); }},
        {"string map with a number", "IslandTrimColors", DefaultsValue::Dictionary{{"neon", 3}},
         [](const auto& s) { EXPECT_TRUE(s.islandTrimColors.value().empty()); }},
        {"integer map", "ShelfActionUsage", DefaultsValue::Dictionary{{"image:resize", 3}},
         [](const auto& s) { EXPECT_EQ(s.shelfActionUsage.value().at("image:resize"), 3); }},
        {"integer map with a string", "ShelfActionUsage", DefaultsValue::Dictionary{{"x", "3"}},
         [](const auto& s) { EXPECT_TRUE(s.shelfActionUsage.value().empty()); }},
        {"data list", "ShelfDestinations", DefaultsValue::Array{Data{1}, Data{2, 3}},
         [](const auto& s) { EXPECT_EQ(s.shelfDestinations.value().size(), 2u); }},
        {"data list with a string", "ShelfDestinations", DefaultsValue::Array{Data{1}, "x"},
         [](const auto& s) { EXPECT_TRUE(s.shelfDestinations.value().empty()); }},
        {"optional data", "DownloadsFolderBookmark", Data{9},
         [](const auto& s) { EXPECT_EQ(s.downloadsFolder.value(), std::optional<Data>(Data{9})); }},
        {"optional data from a string", "DownloadsFolderBookmark", "folder",
         [](const auto& s) { EXPECT_FALSE(s.downloadsFolder.value()); }},
        {"hot keys with one action", "HotKeys", jsonData(R"({"summonShelf":{"keyCode":1,"modifiers":3}})"),
         [](const auto& s) {
             EXPECT_EQ(s.hotKeys.value(), (SettingsStore::HotKeyMap{{"summonShelf", KeyCombo{1, M{3}}}}));
         }},
        {"hot keys not JSON", "HotKeys", jsonData("{summonShelf"),
         [](const auto& s) { EXPECT_EQ(s.hotKeys.value(), SettingsStore::defaultHotKeys()); }},
        {"hot keys as text, not data", "HotKeys", R"({"summonShelf":{"keyCode":1,"modifiers":3}})",
         [](const auto& s) { EXPECT_EQ(s.hotKeys.value(), SettingsStore::defaultHotKeys()); }},
        {"keep awake one case", "KeepAwakeMode", jsonData(R"({"whileOnPower":{}})"),
         [](const auto& s) { EXPECT_EQ(s.keepAwakeMode.value(), KeepAwakeMode::whileOnPower()); }},
        {"keep awake two cases", "KeepAwakeMode", jsonData(R"({"whileOnPower":{},"indefinitely":{}})"),
         [](const auto& s) { EXPECT_EQ(s.keepAwakeMode.value(), KeepAwakeMode::off()); }},
        {"keep awake until", "KeepAwakeMode", jsonData(R"({"until":{"_0":90}})"),
         [](const auto& s) {
             EXPECT_EQ(s.keepAwakeMode.value(), KeepAwakeMode::until(Date::fromReferenceSeconds(90)));
         }},
        {"pomodoro missing a member", "PomodoroPlan", jsonData(R"({"work":60,"shortBreak":1,"longBreak":2})"),
         [](const auto& s) { EXPECT_EQ(s.pomodoroPlan.value(), PomodoroPlan{}); }},
        {"pomodoro", "PomodoroPlan", jsonData(R"({"work":60,"shortBreak":1,"longBreak":2,"sessionsPerSet":2})"),
         [](const auto& s) {
             EXPECT_EQ(s.pomodoroPlan.value(), (PomodoroPlan{60, 1, 2, 2}));
         }},
        {"recipes empty", "ShelfRecipes", jsonData("[]"),
         [](const auto& s) { EXPECT_TRUE(s.shelfRecipes.value().empty()); }},
        {"recipes with a bad step", "ShelfRecipes",
         jsonData(R"([{"id":"a","name":"A","steps":[{"resize":{"maxDimension":1},"stripMetadata":{}}]}])"),
         [](const auto& s) { EXPECT_EQ(s.shelfRecipes.value(), ShelfRecipe::defaults()); }},
        {"weather null", "WeatherLocation", jsonData("null"),
         [](const auto& s) { EXPECT_FALSE(s.weatherLocation.value()); }},
        {"weather", "WeatherLocation", jsonData(R"({"name":"Oslo","latitude":59.9,"longitude":10.7})"),
         [](const auto& s) {
             EXPECT_EQ(s.weatherLocation.value(), (WeatherLocation{"Oslo", 59.9, 10.7}));
         }},
        {"section sides", "SectionSides", jsonData(R"({"music":"left","timer":"under"})"),
         [](const auto& s) { EXPECT_EQ(s.sectionSides.value().at("timer"), SatelliteSide::under); }},
        {"section sides unknown side", "SectionSides", jsonData(R"({"music":"top"})"),
         [](const auto& s) { EXPECT_TRUE(s.sectionSides.value().empty()); }},
        {"api switch stored", "APIEnabled", true, [](const auto& s) { EXPECT_TRUE(s.apiEnabled.value()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserDefaults domain;
        domain.seed(c.key, c.stored);
        SettingsStore store(domain, support.path());
        c.check(store);
        EXPECT_TRUE(domain.writes().empty()) << "reading writes nothing back";
    }
}

TEST_F(SettingsStoreTest, APIDefaultNeedsARegistryWithClients) {
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false},
        {"", false},
        {"[]", false},
        {"[ ]", false},
        {"null", false},
        {"[{", false},
        {R"({"id":"x"})", false},
        {R"([{"id":"x"}])", false},
        {kValidClients, true},
    };
    for (const auto& [text, expected] : cases) {
        TempFolder folder;
        if (text) folder.write("api-clients.json", text);
        EXPECT_EQ(SettingsStore::hasAllowedAPIClients(folder.path()), expected) << (text ? text : "(no file)");
        FakeUserDefaults domain;
        EXPECT_EQ(SettingsStore(domain, folder.path()).apiEnabled.value(), expected) << (text ? text : "(no file)");
    }
}

TEST_F(SettingsStoreTest, AssignmentAnnouncesBeforeItStoresAndWritesAtOnce) {
    SettingsStore store(defaults, support.path());
    std::vector<std::pair<double, double>> seen;  // (delivered, property during delivery)
    int willChange = 0;
    auto a = store.openDelay.sink([&](double v) { seen.emplace_back(v, store.openDelay.value()); });
    auto b = store.objectWillChange().sink([&](std::monostate) { ++willChange; });
    ASSERT_EQ(seen.size(), 1u) << "a new subscriber gets the current value";

    store.openDelay.set(0.5);
    store.openDelay.set(0.5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], std::make_pair(0.5, 0.15)) << "the property still held the old value";
    EXPECT_EQ(seen[2], std::make_pair(0.5, 0.5));
    EXPECT_EQ(willChange, 2);
    EXPECT_EQ(defaults.writes().size(), 2u) << "an equal value is written again";
    EXPECT_EQ(defaults.object("OpenDelay"), DefaultsValue(0.5));
}

TEST_F(SettingsStoreTest, EachKindIsWrittenInItsStoredForm) {
    SettingsStore store(defaults, support.path());
    store.specificDisplayID.set(4294967295u);
    EXPECT_EQ(defaults.object("SpecificDisplayID"), DefaultsValue(std::int64_t{4294967295}));
    store.specificDisplayID.set(std::nullopt);
    EXPECT_FALSE(defaults.contains("SpecificDisplayID"));

    store.disabledSections.set({"music", "clipboard"});
    EXPECT_EQ(defaults.object("DisabledSections"), DefaultsValue(DefaultsValue::Array{"clipboard", "music"}));
    store.clipboardLimit.set(-3);
    EXPECT_EQ(defaults.object("ClipboardLimit"), DefaultsValue(-3));
    store.shelfExpiry.set(ShelfExpiry::oneWeek);
    EXPECT_EQ(defaults.object("ShelfExpiry"), DefaultsValue("oneWeek"));
    store.weatherLocation.set(std::nullopt);
    EXPECT_EQ(defaults.object("WeatherLocation"), DefaultsValue(jsonData("null")));

    // A value the JSON encoder cannot write removes its key; the property keeps it for this run.
    store.pomodoroPlan.set(PomodoroPlan{60, 1, 2, 2});
    ASSERT_TRUE(defaults.contains("PomodoroPlan"));
    store.pomodoroPlan.set(PomodoroPlan{std::numeric_limits<double>::quiet_NaN(), 1, 2, 2});
    EXPECT_FALSE(defaults.contains("PomodoroPlan"));
    EXPECT_TRUE(std::isnan(store.pomodoroPlan.value().work));
}

TEST_F(SettingsStoreTest, TrimColorForAStyle) {
    SettingsStore store(defaults, support.path());
    EXPECT_EQ(store.trimColor(IslandTrimStyle::neon), TrimColor::standard);
    store.islandTrimColors.set({{"neon", "teal"}, {"sparkles", "Gold"}});
    EXPECT_EQ(store.trimColor(IslandTrimStyle::neon), TrimColor::teal);
    EXPECT_EQ(store.trimColor(IslandTrimStyle::sparkles), TrimColor::standard) << "names match exactly";
    EXPECT_EQ(store.trimColor(IslandTrimStyle::blossom), TrimColor::standard);
}

TEST_F(SettingsStoreTest, SettingsSurviveARelaunchThroughTheDefaultsFile) {
    const fs::path file = support.path() / "config" / "defaults.json";
    const KeepAwakeMode until = KeepAwakeMode::until(Date::fromReferenceSeconds(812345678.25));
    {
        JsonUserDefaults domain(file);
        SettingsStore store(domain, support.path());
        store.openDelay.set(0.4);
        store.specificDisplayID.set(69733248u);
        store.disabledSections.set({"notes"});
        store.shelfDestinations.set({Data{0, 255, 7}});
        store.hotKeys.set({{"clipboardHistory", KeyCombo{49, M{M::command | M::shift}}}});
        store.keepAwakeMode.set(until);
        store.shelfActionUsage.set({{"image:convert", 12}});
    }
    JsonUserDefaults domain(file);
    SettingsStore store(domain, support.path());
    EXPECT_EQ(store.openDelay.value(), 0.4);
    EXPECT_EQ(store.specificDisplayID.value(), 69733248u);
    EXPECT_EQ(store.disabledSections.value(), std::set<std::string>{"notes"});
    EXPECT_EQ(store.shelfDestinations.value(), std::vector<Data>{(Data{0, 255, 7})});
    EXPECT_EQ(store.hotKeys.value(), (SettingsStore::HotKeyMap{{"clipboardHistory", KeyCombo{49, M{12}}}}));
    EXPECT_EQ(store.keepAwakeMode.value(), until);
    EXPECT_EQ(store.shelfActionUsage.value().at("image:convert"), 12);
}

}  // namespace

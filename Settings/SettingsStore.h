#pragma once

// Every user preference of Korvid, each a published property bound to one
// user-defaults key. The declarations below are the table of settings: key,
// stored form (the codec) and default; the store reads each key once when it
// is made and writes a key at every assignment. Main thread only.
//
//   auto& settings = SettingsStore::shared();
//   double delay = settings.openDelay.value();
//   settings.islandTrim.set(IslandTrimStyle::neon);
//   Cancellable c = settings.hotKeys.sink([](const auto& keys) { ... });

#include "Settings/Setting.h"
#include "Settings/SettingCodecs.h"

#include "Platform/SharedInstance.h"
#include "Platform/Subject.h"
#include "Platform/UserDefaults.h"

#include "IslandCore/Island/DisplayMode.h"
#include "IslandCore/Island/IslandSizePreset.h"
#include "IslandCore/Island/IslandTrimStyle.h"
#include "IslandCore/Utilities/KeepAwakeMode.h"
#include "IslandCore/Foundation/KeyCombo.h"
#include "IslandCore/Music/MusicLeftWing.h"
#include "IslandCore/Music/MusicRightWing.h"
#include "IslandCore/Timers/PomodoroPlan.h"
#include "IslandCore/Music/ProgressBarStyle.h"
#include "IslandCore/Island/SatelliteSide.h"
#include "IslandCore/Shelf/ScreenCorner.h"
#include "IslandCore/Island/SectionButtonPlacement.h"
#include "IslandCore/Shelf/ShelfExpiry.h"
#include "IslandCore/Shelf/ShelfRecipe.h"
#include "IslandCore/Island/TrimColor.h"
#include "IslandCore/Utilities/WeatherLocation.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// The JSON forms of the structured settings.
namespace SettingsJsonForms {

using HotKeyMap = std::map<std::string, KeyCombo>;
using SectionSides = std::map<std::string, SatelliteSide>;

struct HotKeys {
    static std::optional<HotKeyMap> decode(const nlohmann::json& json);
    static nlohmann::json encode(const HotKeyMap& value);
};
struct Recipes {
    static std::optional<std::vector<ShelfRecipe>> decode(const nlohmann::json& json) {
        return ShelfRecipe::listFromJson(json);
    }
    static nlohmann::json encode(const std::vector<ShelfRecipe>& value) { return ShelfRecipe::listToJson(value); }
};
struct Sides {
    static std::optional<SectionSides> decode(const nlohmann::json& json);
    static nlohmann::json encode(const SectionSides& value);
};
struct Pomodoro {
    static std::optional<PomodoroPlan> decode(const nlohmann::json& json) { return PomodoroPlan::fromJson(json); }
    static nlohmann::json encode(const PomodoroPlan& value) { return value.toJson(); }
};
struct KeepAwake {
    static std::optional<KeepAwakeMode> decode(const nlohmann::json& json) { return KeepAwakeMode::fromJson(json); }
    static nlohmann::json encode(const KeepAwakeMode& value) { return value.toJson(); }
};
// JSON null is no location; it decodes as "no value" so the default (none) applies.
struct Weather {
    static std::optional<std::optional<WeatherLocation>> decode(const nlohmann::json& json);
    static nlohmann::json encode(const std::optional<WeatherLocation>& value);
};

}  // namespace SettingsJsonForms

class SettingsStore : public SharedInstance<SettingsStore> {
public:
    using Data = DefaultsValue::Data;
    using HotKeyMap = SettingsJsonForms::HotKeyMap;

    // shared() is the store App/ made over its user defaults and the support
    // folder of AppPaths and installed.

    // Reads every setting from `defaults`; writes nothing. `supportFolder`
    // holds "api-clients.json", which decides the default of apiEnabled.
    SettingsStore(UserDefaults& defaults, const std::filesystem::path& supportFolder);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Signals once before each assignment to any setting.
    const Subject<std::monostate>& objectWillChange() const { return objectWillChange_; }

    // Removes every key of the store, then assigns every default (apiEnabled
    // becomes false). Other keys of the domain are left alone.
    void resetAll();

    // The colour chosen for a trim style, or `standard`.
    TrimColor trimColor(IslandTrimStyle style) const;

    // The default global shortcuts, by action id.
    static const HotKeyMap& defaultHotKeys();
    // The built-in list of applications whose copies are never recorded.
    static const std::vector<std::string>& defaultClipboardExcludedApps();
    // True when "api-clients.json" in the folder decodes to at least one client.
    static bool hasAllowedAPIClients(const std::filesystem::path& supportFolder);

    // Every setting, in declaration order.
    const std::vector<SettingBase*>& settings() const { return settings_; }
    UserDefaults& defaults() const { return defaults_; }

private:
    friend class SettingBase;

    UserDefaults& defaults_;
    Subject<std::monostate> objectWillChange_;
    std::vector<SettingBase*> settings_;  // filled by the settings below as they are made
    const bool apiClientsAllowed_;

    template <typename E, std::size_t N, const EnumNames<E, N>& names>
    using EnumSetting = Setting<E, SettingCodecs::Enum<E, N, names>>;
    template <typename T, typename Form>
    using JsonSetting = Setting<T, SettingCodecs::Json<T, Form>>;

public:
    // The settings table. Keys, stored forms and defaults are part of the
    // persistent format: change none of them casually.
    Setting<double, SettingCodecs::Real> openDelay{*this, "OpenDelay", 0.15};
    Setting<double, SettingCodecs::Real> closeDelay{*this, "CloseDelay", 0.35};
    EnumSetting<DisplayMode, 3, kDisplayModeNames> displayMode{*this, "DisplayMode", DisplayMode::automatic};
    Setting<std::optional<std::uint32_t>, SettingCodecs::OptionalDisplayID> specificDisplayID{
        *this, "SpecificDisplayID", std::nullopt};
    Setting<bool, SettingCodecs::Bool> hideInFullscreen{*this, "HideInFullscreen", true};
    Setting<bool, SettingCodecs::Bool> pillOnPlainScreens{*this, "PillOnPlainScreens", true};
    Setting<bool, SettingCodecs::Bool> showMenuBarIcon{*this, "ShowMenuBarIcon", true};
    Setting<bool, SettingCodecs::Bool> hapticsEnabled{*this, "HapticsEnabled", true};
    Setting<std::vector<std::string>, SettingCodecs::StringList> sectionOrder{*this, "SectionOrder", {}};
    Setting<std::set<std::string>, SettingCodecs::StringSet> disabledSections{*this, "DisabledSections", {}};
    Setting<bool, SettingCodecs::Bool> musicLiveActivity{*this, "MusicLiveActivity", true};
    Setting<bool, SettingCodecs::Bool> musicFirstWhilePlaying{*this, "MusicFirstWhilePlaying", true};
    EnumSetting<MusicLeftWing, 3, kMusicLeftWingNames> musicLeftWing{*this, "MusicLeftWing", MusicLeftWing::artwork};
    EnumSetting<MusicRightWing, 3, kMusicRightWingNames> musicRightWing{*this, "MusicRightWing",
                                                                        MusicRightWing::equalizer};
    Setting<bool, SettingCodecs::Bool> musicShowAlbum{*this, "MusicShowAlbum", true};
    Setting<bool, SettingCodecs::Bool> musicShowSource{*this, "MusicShowSource", true};
    Setting<bool, SettingCodecs::Bool> musicShowModes{*this, "MusicShowModes", true};
    Setting<bool, SettingCodecs::Bool> musicShowLyrics{*this, "MusicShowLyrics", true};
    Setting<bool, SettingCodecs::Bool> claudeActivity{*this, "ClaudeActivity", true};
    Setting<bool, SettingCodecs::Bool> claudeDoneSound{*this, "ClaudeDoneSound", true};
    Setting<bool, SettingCodecs::Bool> clipboardHUD{*this, "ClipboardHUD", true};
    EnumSetting<IslandTrimStyle, 5, kIslandTrimStyleNames> islandTrim{*this, "IslandTrim", IslandTrimStyle::blossom};
    // Launch default: whether approved local API clients exist; a reset turns it off.
    Setting<bool, SettingCodecs::Bool> apiEnabled{*this, "APIEnabled", false, apiClientsAllowed_};
    Setting<std::map<std::string, std::string>, SettingCodecs::StringMap> islandTrimColors{
        *this, "IslandTrimColors", {}};
    Setting<double, SettingCodecs::Real> clipboardHUDDuration{*this, "ClipboardHUDDuration", 2.5};
    Setting<bool, SettingCodecs::Bool> musicLiveEqualizer{*this, "MusicLiveEqualizer", true};
    EnumSetting<ProgressBarStyle, 2, kProgressBarStyleNames> musicProgressStyle{*this, "MusicProgressStyle",
                                                                                ProgressBarStyle::bloom};
    Setting<std::optional<bool>, SettingCodecs::OptionalBool> lyricsOnlineLookup{*this, "LyricsOnlineLookup",
                                                                                 std::nullopt};
    EnumSetting<ScreenCorner, 5, kScreenCornerNames> shelfHotCorner{*this, "ShelfHotCorner", ScreenCorner::bottomLeft};
    Setting<double, SettingCodecs::Real> shelfHotZoneSize{*this, "ShelfHotZoneSize", 10.0};
    Setting<bool, SettingCodecs::Bool> shelfShakeToSummon{*this, "ShelfShakeToSummon", true};
    Setting<bool, SettingCodecs::Bool> shelfRevealOnDrag{*this, "ShelfRevealOnDrag", true};
    Setting<bool, SettingCodecs::Bool> shelfRemoveAfterDrag{*this, "ShelfRemoveAfterDrag", false};
    EnumSetting<ShelfExpiry, 4, kShelfExpiryNames> shelfExpiry{*this, "ShelfExpiry", ShelfExpiry::off};
    Setting<bool, SettingCodecs::Bool> shelfPeekHandle{*this, "ShelfPeekHandle", false};
    JsonSetting<std::vector<ShelfRecipe>, SettingsJsonForms::Recipes> shelfRecipes{*this, "ShelfRecipes",
                                                                                   ShelfRecipe::defaults()};
    Setting<std::vector<Data>, SettingCodecs::DataList> shelfDestinations{*this, "ShelfDestinations", {}};
    Setting<std::map<std::string, std::int64_t>, SettingCodecs::IntegerMap> shelfActionUsage{
        *this, "ShelfActionUsage", {}};
    Setting<bool, SettingCodecs::Bool> clipboardEnabled{*this, "ClipboardEnabled", true};
    Setting<bool, SettingCodecs::Bool> clipboardPaused{*this, "ClipboardPaused", false};
    Setting<std::int64_t, SettingCodecs::Integer> clipboardLimit{*this, "ClipboardLimit", 200};
    Setting<double, SettingCodecs::Real> clipboardAutoClear{*this, "ClipboardAutoClear", 0.0};
    Setting<bool, SettingCodecs::Bool> clipboardClearOnSleep{*this, "ClipboardClearOnSleep", false};
    Setting<bool, SettingCodecs::Bool> clipboardClearOnLock{*this, "ClipboardClearOnLock", false};
    Setting<bool, SettingCodecs::Bool> clipboardDirectPaste{*this, "ClipboardDirectPaste", false};
    Setting<std::vector<std::string>, SettingCodecs::StringList> clipboardExcludedApps{*this, "ClipboardExcludedApps",
                                                                                       defaultClipboardExcludedApps()};
    JsonSetting<HotKeyMap, SettingsJsonForms::HotKeys> hotKeys{*this, "HotKeys", defaultHotKeys()};
    Setting<bool, SettingCodecs::Bool> weatherEnabled{*this, "WeatherEnabled", false};
    JsonSetting<std::optional<WeatherLocation>, SettingsJsonForms::Weather> weatherLocation{*this, "WeatherLocation",
                                                                                            std::nullopt};
    Setting<bool, SettingCodecs::Bool> videoWatchLog{*this, "VideoWatchLog", false};
    EnumSetting<IslandSizePreset, 4, kIslandSizePresetNames> islandSize{*this, "IslandSize", IslandSizePreset::medium};
    Setting<double, SettingCodecs::Real> islandCustomWidth{*this, "IslandCustomWidth", 1.0};
    Setting<double, SettingCodecs::Real> islandCustomHeight{*this, "IslandCustomHeight", 1.0};
    Setting<bool, SettingCodecs::Bool> profilesEnabled{*this, "ProfilesEnabled", true};
    Setting<bool, SettingCodecs::Bool> profilesPaused{*this, "ProfilesPaused", false};
    Setting<double, SettingCodecs::Real> profileHoldSeconds{*this, "ProfileHoldSeconds", 3.0};
    Setting<bool, SettingCodecs::Bool> aiLiveActivity{*this, "AILiveActivity", true};
    Setting<bool, SettingCodecs::Bool> aiShowRemaining{*this, "AIShowRemaining", false};
    Setting<bool, SettingCodecs::Bool> aiLimitAlerts{*this, "AILimitAlerts", true};
    Setting<std::vector<std::string>, SettingCodecs::StringList> aiLiveTools{*this, "AILiveTools", {}};
    Setting<std::int64_t, SettingCodecs::Integer> aiLiveMinutes{*this, "AILiveMinutes", 5};
    EnumSetting<SectionButtonPlacement, 3, kSectionButtonPlacementNames> buttonPlacement{
        *this, "SectionButtonPlacement", SectionButtonPlacement::sides};
    JsonSetting<SettingsJsonForms::SectionSides, SettingsJsonForms::Sides> sectionSides{*this, "SectionSides", {}};
    JsonSetting<PomodoroPlan, SettingsJsonForms::Pomodoro> pomodoroPlan{*this, "PomodoroPlan", PomodoroPlan{}};
    Setting<bool, SettingCodecs::Bool> pomodoroAutoStart{*this, "PomodoroAutoStart", false};
    Setting<bool, SettingCodecs::Bool> timerSound{*this, "TimerSound", true};
    Setting<bool, SettingCodecs::Bool> calendarActivity{*this, "CalendarActivity", true};
    Setting<std::int64_t, SettingCodecs::Integer> calendarLeadMinutes{*this, "CalendarLeadMinutes", 5};
    Setting<std::vector<std::string>, SettingCodecs::StringList> calendarHidden{*this, "CalendarHidden", {}};
    JsonSetting<KeepAwakeMode, SettingsJsonForms::KeepAwake> keepAwakeMode{*this, "KeepAwakeMode",
                                                                           KeepAwakeMode::off()};
    Setting<bool, SettingCodecs::Bool> keepAwakeDisplay{*this, "KeepAwakeDisplay", true};
    Setting<bool, SettingCodecs::Bool> batteryAlerts{*this, "BatteryAlerts", true};
    Setting<bool, SettingCodecs::Bool> batteryChargingActivity{*this, "BatteryChargingActivity", true};
    Setting<std::int64_t, SettingCodecs::Integer> batteryLowThreshold{*this, "BatteryLowThreshold", 20};
    Setting<bool, SettingCodecs::Bool> accessoryConnectActivity{*this, "AccessoryConnectActivity", true};
    Setting<bool, SettingCodecs::Bool> accessoryLowAlerts{*this, "AccessoryLowAlerts", true};
    Setting<bool, SettingCodecs::Bool> notificationMirror{*this, "NotificationMirror", false};
    Setting<std::optional<Data>, SettingCodecs::OptionalData> downloadsFolder{*this, "DownloadsFolderBookmark",
                                                                              std::nullopt};
    Setting<bool, SettingCodecs::Bool> downloadsActivity{*this, "DownloadsActivity", true};
};

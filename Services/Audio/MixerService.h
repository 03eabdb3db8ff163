#pragma once

// The per-application volume engine. Lists the applications that play on the
// sound server (their streams grouped by application key), keeps each
// application's stored MixerSetting, sets the volume of the streams of every
// application whose setting asks for a change (AppVolumeTap), and gives
// every changed stream its volume back when the change ends, at quit and at
// the next start after a crash (MixerJournal). Main queue only.
//
// App key: the stream's "application.id", else its "application.process.binary",
// through MixerSupport::appBundleID; "pid:<n>" only when it has neither.
// Settings live in the user defaults under "MixerSettings" ("pid:" keys are
// never written).

#include "IslandCore/Audio/MixerSetting.h"
#include "Platform/AudioHardware.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
#include "Services/Audio/AppVolumeTap.h"
#include "Services/Audio/MixerJournal.h"
#include "Services/Shell/SaveRetry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MixerApp {
    std::string id;  // the app key
    std::string name;
    std::optional<std::string> icon;  // an icon name of the icon theme, or a file path
    std::vector<uint32_t> processes;  // stream indices
    bool playing = false;  // at least one stream is not paused

    friend bool operator==(const MixerApp&, const MixerApp&) = default;
};

struct MixerTapState {
    enum class Kind { starting, running, silent, failed };
    Kind kind = Kind::starting;
    std::string message;  // the failure's text

    static MixerTapState starting() { return {Kind::starting, {}}; }
    static MixerTapState running() { return {Kind::running, {}}; }
    static MixerTapState silent() { return {Kind::silent, {}}; }
    static MixerTapState failed(std::string text) { return {Kind::failed, std::move(text)}; }

    friend bool operator==(const MixerTapState&, const MixerTapState&) = default;
};

class MixerService {
public:
    // The installed application's name and icon for an app key (its desktop entry).
    struct AppIdentity {
        std::string name;
        std::optional<std::string> icon;
    };
    using AppLookup = std::function<std::optional<AppIdentity>(const std::string& key)>;

    struct Dependencies {
        AudioHardware& hardware;
        MainQueue& queue;
        UserDefaults& defaults;
        std::filesystem::path journalFile;
        int64_t ownProcess = 0;  // streams of this process are never listed
        AppLookup lookup;  // may be empty
    };

    static constexpr const char* kSettingsKey = "MixerSettings";
    static constexpr const char* kJournalFileName = "MixerVolumes.json";
    static constexpr const char* kUnavailableHint = "Per-app volume needs a PulseAudio or PipeWire sound server.";

    // The app key of a stream ("org.mozilla.firefox", "pid:4242"), or none for
    // the streams the mixer never lists (the sound server's own).
    static std::optional<std::string> appKey(const AudioStreamState& stream);
    // Name and icon from the workspace's desktop entry for the key (entries
    // without a name give none); each key is looked up once.
    static AppLookup workspaceLookup(Workspace& workspace);

    explicit MixerService(Dependencies dependencies);
    ~MixerService();
    MixerService(const MixerService&) = delete;
    MixerService& operator=(const MixerService&) = delete;

    Published<std::vector<MixerApp>> apps;
    Published<std::map<std::string, MixerSetting>> settings;
    Published<std::map<std::string, MixerTapState>> states;
    Published<bool> available{false};

    // Starts following the sound server (once): gives back what a crashed run
    // left changed, then lists and taps.
    void start();
    // The app's volume as a share of the normal volume (0…1, clamped): what
    // its slider shows, and the sound server's and the desktop's percentage.
    void setVolume(const std::string& key, double volume);
    // The same on the stored scale (MixerSetting's level).
    void setLevel(const std::string& key, double level);
    void toggleMute(const std::string& key);
    void resetLevel(const std::string& key);
    // The server measures no levels here, so no permission can be missing: logs only.
    void openPrivacySettings();

    // Gives every changed stream its volume back and waits up to `seconds`
    // for the writes to reach the server; when they do not, the journal keeps
    // what was changed for the next start. For the way out; the service does
    // nothing more afterwards.
    void shutdown(double seconds = 2.0);

private:
    void reload(bool outputChanged, bool settingChanged = false);
    // `retryFailed`: the stream list, the output or a setting changed, so a failed application is tried again.
    void reconcile(bool outputChanged, bool retryFailed);
    void recover();
    void giveBackEnded();
    void build(const std::string& key, const MixerSetting& setting, const std::string& outputUID);
    void tapBuilt(const std::string& key, AppVolumeTap* tap, std::optional<AppVolumeTap::Failure> failure);
    // Ends a tap; with `giveBack` its streams that still hold our value get their volume back.
    void teardown(const std::string& key, AppVolumeTap& tap, bool giveBack);
    void restore(const MixerJournalRecord& record, const AudioStreamState& stream);
    // Writes the journal as it is now; a write that failed is made again by
    // itself (SaveRetry), at shutdown() and when the service goes. Answers
    // whether it reached the disk.
    bool saveJournal();
    bool holdsOurValue(const MixerJournalRecord& record, const AudioStreamState& stream) const;
    void update(const std::string& key, MixerSetting setting);
    void persist();
    void updateMonitor();
    void checkLevels();
    void setState(const std::string& key, std::optional<MixerTapState> state);
    static AppVolumeTap::Value valueFor(const MixerSetting& setting);

    Dependencies deps_;
    MixerJournal journal_;
    SaveRetry journalRetry_;
    bool listening_ = false;
    bool recovered_ = false;
    bool shutDown_ = false;
    std::string lastOutput_;
    Cancellable observation_;
    std::map<std::string, std::unique_ptr<AppVolumeTap>> taps_;
    std::map<std::string, std::unique_ptr<AppVolumeTap>> building_;
    std::map<std::string, MixerApp> allProcesses_;
    std::map<std::string, int64_t> silenceChecks_;
    std::vector<uint32_t> lastStreams_;
    Cancellable monitor_;
};

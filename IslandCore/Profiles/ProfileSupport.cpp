#include "IslandCore/Profiles/ProfileSupport.h"

#include "IslandCore/Music/VideoDetectionSupport.h"

#include <algorithm>
#include <cmath>

namespace ProfileSupport {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

ProfileCondition category(AppCategory c) { return {ProfileCondition::CategoryFrontmost{c}}; }

}  // namespace

const std::unordered_set<std::string>& meetingApps() {
    static const std::unordered_set<std::string> apps{
        "us.zoom.xos", "com.microsoft.teams2", "com.microsoft.teams", "com.cisco.webexmeetingsapp",
        "com.webex.meetingmanager", "com.apple.FaceTime", "com.hnc.Discord", "com.tinyspeck.slackmacgap.huddle",
        // Linux. Not Slack itself: only its huddles are meetings, and on Linux
        // a huddle is a window of the same application.
        "zoom", "Zoom", "us.zoom.Zoom", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux", "discord",
        "com.discordapp.Discord", "webex", "skypeforlinux", "com.skype.Client", "org.jitsi.jitsi-meet"};
    return apps;
}

const std::unordered_set<std::string>& ideApps() {
    static const std::unordered_set<std::string> apps{
        "com.apple.dt.Xcode", "com.microsoft.VSCode", "com.microsoft.VSCodeInsiders", "com.todesktop.230313mzl4w4u92",
        "dev.zed.Zed", "com.sublimetext.4", "com.panic.Nova", "com.apple.Terminal", "com.googlecode.iterm2",
        "com.mitchellh.ghostty", "dev.warp.Warp-Stable", "net.kovidgoyal.kitty", "io.alacritty",
        "com.github.wez.wezterm", "com.google.android.studio", "com.exafunction.windsurf",
        // Linux
        "code", "code-oss", "code-insiders", "codium", "com.visualstudio.code", "com.vscodium.codium", "cursor", "zed",
        "sublime_text", "com.sublimetext.three", "org.gnome.Terminal", "org.gnome.Console", "org.gnome.Ptyxis",
        "org.kde.konsole", "xterm", "kitty", "Alacritty", "org.wezfurlong.wezterm", "ghostty", "dev.warp.Warp",
        "android-studio", "windsurf", "org.gnome.Builder", "emacs", "gvim", "com.gexperts.Tilix", "terminator",
        "xfce4-terminal", "foot"};
    return apps;
}

const std::vector<std::string>& ideAppPrefixes() {
    static const std::vector<std::string> prefixes{"com.jetbrains.", "jetbrains-"};
    return prefixes;
}

const std::unordered_set<std::string>& mediaApps() {
    static const std::unordered_set<std::string> apps{
        "com.colliderli.iina", "org.videolan.vlc", "com.apple.QuickTimePlayerX", "com.apple.TV", "com.apple.Music",
        "com.spotify.client", "com.firecore.infuse", "com.netflix.Netflix", "tv.plex.desktop",
        // Linux
        "vlc", "org.videolan.VLC", "mpv", "io.mpv.Mpv", "spotify", "com.spotify.Client", "totem", "org.gnome.Totem",
        "celluloid", "io.github.celluloid_player.Celluloid", "rhythmbox", "org.gnome.Rhythmbox3", "elisa",
        "org.kde.elisa", "haruna", "org.kde.haruna", "smplayer", "tv.plex.PlexDesktop", "plexmediaplayer"};
    return apps;
}

AppCategory category(const std::optional<std::string>& bundleID) {
    if (!bundleID) return AppCategory::other;
    const std::string& id = *bundleID;
    if (meetingApps().count(id)) return AppCategory::meetings;
    if (ideApps().count(id)) return AppCategory::ides;
    for (const std::string& prefix : ideAppPrefixes())
        if (id.starts_with(prefix)) return AppCategory::ides;
    if (mediaApps().count(id)) return AppCategory::media;
    if (std::find(VideoDetectionSupport::browsers.begin(), VideoDetectionSupport::browsers.end(), id) !=
        VideoDetectionSupport::browsers.end())
        return AppCategory::browsers;
    return AppCategory::other;
}

const std::vector<IslandProfile>& builtInProfiles() {
    static const std::vector<IslandProfile> profiles{
        {"default", "Default", "circle.grid.2x2", std::nullopt, std::nullopt, {}},
        {"meeting",
         "Meeting",
         "video",
         std::vector<std::string>{"calendar", "notes", "timer", "audio", "camera", "home"},
         "calendar",
         {"music", "downloads", "ai"}},
        {"coding",
         "Coding",
         "chevron.left.forwardslash.chevron.right",
         std::vector<std::string>{"ai", "watch", "timer", "clipboard", "notes", "shelf", "home"},
         "ai",
         {}},
        {"media",
         "Media",
         "play.rectangle",
         std::vector<std::string>{"music", "audio", "home"},
         "music",
         {"downloads", "ai", "watch", "keepawake"}},
    };
    return profiles;
}

const std::vector<ProfileRule>& builtInRules() {
    static const std::vector<ProfileRule> rules{
        {"builtin.meeting",
         "Meeting",
         true,
         30,
         false,
         {category(AppCategory::meetings),
          {ProfileCondition::CameraInUse{}},
          {ProfileCondition::CalendarEventInProgress{}}},
         "meeting"},
        {"builtin.media",
         "Watching",
         true,
         20,
         false,
         {{ProfileCondition::VideoPlaying{}}, category(AppCategory::media)},
         "media"},
        {"builtin.coding", "Coding", true, 10, false, {category(AppCategory::ides)}, "coding"},
    };
    return rules;
}

bool isBuiltInProfile(std::string_view id) {
    for (const IslandProfile& profile : builtInProfiles())
        if (profile.id == id) return true;
    return false;
}

const IslandProfile* activeProfile(const std::vector<IslandProfile>& profiles, std::string_view decidedID) {
    if (decidedID == defaultProfileID) return nullptr;
    for (const IslandProfile& profile : profiles)
        if (profile.id == decidedID) return &profile;
    return nullptr;
}

double holdSeconds(double stored) {
    if (!std::isfinite(stored)) return 3;
    return std::clamp(stored, 0.0, 3600.0);
}

std::vector<std::string> sections(const std::optional<IslandProfile>& profile,
                                  const std::vector<std::string>& userVisible,
                                  const std::vector<std::string>& running) {
    if (!profile || !profile->sections || profile->sections->empty()) return userVisible;
    std::vector<std::string> result;
    for (const std::string& id : *profile->sections)
        if (contains(userVisible, id)) result.push_back(id);
    if (result.empty()) return userVisible;
    for (const std::string& id : userVisible)
        if (contains(running, id) && !contains(result, id)) result.push_back(id);
    return result;
}

}  // namespace ProfileSupport

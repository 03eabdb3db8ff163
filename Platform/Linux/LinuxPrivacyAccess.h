#pragma once

// Privacy access on a Linux desktop, where nothing prompts:
// - accessibility and screen capture are open to every client of an X11
//   session and closed in a Wayland session (or without a display), which
//   is reported with its reason;
// - the camera is granted when some /dev/video* device is readable, refused
//   when devices exist but none is (the user is not in their group), and
//   not asked when there is none;
// - calendars read "not determined" until a calendar backend answers;
// - the sound server lets every client turn any application's sound down
//   without asking: system audio is open, and there is no probe to run;
// - "settings" is the desktop's own settings application (GNOME or KDE),
//   found through its desktop entry and started with its Exec= line; the
//   desktop has no privacy panes to aim at, so the anchor is not used.

#include "Platform/PrivacyAccess.h"
#include "Platform/Workspace.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class LinuxPrivacyAccess final : public PrivacyAccess {
public:
    // Reads an environment variable; none when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;
    // Starts a program detached from Korvid (argument 0 is the program);
    // returns whether it started.
    using Launch = std::function<bool(const std::vector<std::string>& arguments)>;

    struct Options {
        Environment environment;  // default: the process's environment
        std::filesystem::path devices = "/dev";  // where the video devices are
        Workspace* workspace = nullptr;  // none: no settings application is found
        Launch launch;  // none: settings cannot be opened
    };

    explicit LinuxPrivacyAccess(Options options);

    SessionAccess accessibility() override { return sessionAccess(); }
    SessionAccess requestAccessibility() override { return sessionAccess(); }
    SessionAccess screenCapture() override { return sessionAccess(); }
    SessionAccess requestScreenCapture() override { return sessionAccess(); }
    // The sound server lets any client set any stream's volume: nothing asks.
    bool supportsSystemAudioProbe() override { return false; }
    void runSystemAudioProbe() override {}
    bool systemAudioIsOpen() override { return true; }
    int64_t calendarStatus() override { return AuthorizationStatus::notDetermined; }
    int64_t cameraStatus() override;
    bool hasCamera() override { return !videoDevices().empty(); }
    void requestCameraAccess() override {}
    std::optional<std::string> refusalReason(OnboardingPermission permission) override;
    bool canOpenSettings() override;
    bool openSettings(std::string_view anchor) override;

    enum class Session { x11, wayland, none };
    Session session() const;

    // The settings application's command line, none when none is installed.
    std::optional<std::vector<std::string>> settingsCommand() const;

private:
    SessionAccess sessionAccess() const;
    std::vector<std::filesystem::path> videoDevices() const;
    std::optional<std::string> variable(const std::string& name) const;

    Options options_;
};

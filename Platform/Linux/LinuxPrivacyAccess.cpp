#include "Platform/Linux/LinuxPrivacyAccess.h"

#include "IslandCore/Foundation/DesktopExec.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

LinuxPrivacyAccess::LinuxPrivacyAccess(Options options) : options_(std::move(options)) {}

std::optional<std::string> LinuxPrivacyAccess::variable(const std::string& name) const {
    if (options_.environment) return options_.environment(name);
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

LinuxPrivacyAccess::Session LinuxPrivacyAccess::session() const {
    const auto present = [this](const char* name) {
        const auto value = variable(name);
        return value && !value->empty();
    };
    const std::string type = lowercased(variable("XDG_SESSION_TYPE").value_or(""));
    if (type == "wayland") return Session::wayland;
    // Korvid itself may run through XWayland: the session is still Wayland.
    if (type != "x11" && present("WAYLAND_DISPLAY")) return Session::wayland;
    return present("DISPLAY") ? Session::x11 : Session::none;
}

SessionAccess LinuxPrivacyAccess::sessionAccess() const {
    return session() == Session::x11 ? SessionAccess::granted : SessionAccess::refused;
}

std::vector<std::filesystem::path> LinuxPrivacyAccess::videoDevices() const {
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    for (std::filesystem::directory_iterator it(options_.devices, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("video", 0) == 0) devices.push_back(it->path());
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}

int64_t LinuxPrivacyAccess::cameraStatus() {
    const auto devices = videoDevices();
    if (devices.empty()) return AuthorizationStatus::notDetermined;
    for (const auto& device : devices)
        if (::access(device.c_str(), R_OK) == 0) return AuthorizationStatus::authorized;
    return AuthorizationStatus::denied;
}

std::optional<std::string> LinuxPrivacyAccess::refusalReason(OnboardingPermission permission) {
    switch (permission) {
    case OnboardingPermission::accessibility:
    case OnboardingPermission::screenRecording: {
        const Session current = session();
        if (current == Session::x11) return std::nullopt;
        const std::string what = permission == OnboardingPermission::accessibility
                                     ? "read other apps' notifications or paste into them"
                                     : "read other windows";
        if (current == Session::wayland)
            return "This is a Wayland session, which does not let Korvid " + what +
                   ". Log in to an X11 session to use it.";
        return "There is no X11 display, so Korvid cannot " + what + ".";
    }
    case OnboardingPermission::camera: {
        const auto devices = videoDevices();
        if (devices.empty()) return "There is no camera on this computer.";
        if (cameraStatus() != AuthorizationStatus::denied) return std::nullopt;
        return "Your user cannot open " + devices.front().string() +
               ". Adding it to the \xe2\x80\x9cvideo\xe2\x80\x9d group allows the camera.";
    }
    case OnboardingPermission::systemAudio:
    case OnboardingPermission::calendars: break;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> LinuxPrivacyAccess::settingsCommand() const {
    static const std::vector<std::string> gnome{"org.gnome.Settings", "gnome-control-center"};
    static const std::vector<std::string> kde{"org.kde.systemsettings", "systemsettings", "kdesystemsettings"};
    // The running desktop's own settings first.
    const bool onKDE = contains(lowercased(variable("XDG_CURRENT_DESKTOP").value_or("")), "kde");
    std::vector<std::string> candidates = onKDE ? kde : gnome;
    const auto& others = onKDE ? gnome : kde;
    candidates.insert(candidates.end(), others.begin(), others.end());

    if (!options_.workspace) return std::nullopt;
    for (const auto& id : candidates) {
        const auto entry = options_.workspace->application(id);
        if (!entry) continue;
        if (auto arguments = DesktopExec::arguments(entry->exec)) return arguments;
    }
    return std::nullopt;
}

bool LinuxPrivacyAccess::canOpenSettings() { return options_.launch && settingsCommand().has_value(); }

bool LinuxPrivacyAccess::openSettings(std::string_view) {
    if (!options_.launch) return false;
    const auto command = settingsCommand();
    return command && options_.launch(*command);
}

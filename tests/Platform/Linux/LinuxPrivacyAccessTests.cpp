#include "Platform/Linux/LinuxPrivacyAccess.h"

#include "Platform/Fake/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Session = LinuxPrivacyAccess::Session;
using Env = std::map<std::string, std::string>;

class LinuxPrivacyAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        devices_ = fs::temp_directory_path() / ("korvid-dev-" + std::to_string(::getpid()));
        fs::remove_all(devices_);
        fs::create_directories(devices_);
    }
    void TearDown() override { fs::remove_all(devices_); }

    LinuxPrivacyAccess make(Env env) {
        LinuxPrivacyAccess::Options options;
        options.environment = [env](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        options.devices = devices_;
        options.workspace = &workspace_;
        options.launch = [this](const std::vector<std::string>& arguments) {
            launched_.push_back(arguments);
            return true;
        };
        return LinuxPrivacyAccess(options);
    }

    void install(const std::string& id, const std::string& exec) {
        DesktopEntry entry;
        entry.id = id;
        entry.exec = exec;
        workspace_.install(entry);
    }

    fs::path devices_;
    FakeWorkspace workspace_;
    std::vector<std::vector<std::string>> launched_;
};

TEST_F(LinuxPrivacyAccessTest, TheSessionDecidesAccessibilityAndScreenCapture) {
    const struct {
        Env env;
        Session session;
    } cases[] = {
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, Session::x11},
        {{{"DISPLAY", ":1"}}, Session::x11},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, Session::wayland},
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, Session::wayland},  // XWayland, no session type
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, Session::x11},
        {{{"XDG_SESSION_TYPE", "tty"}}, Session::none},
        {{{"DISPLAY", ""}}, Session::none},
    };
    for (const auto& c : cases) {
        auto access = make(c.env);
        EXPECT_EQ(access.session(), c.session);
        const SessionAccess expected = c.session == Session::x11 ? SessionAccess::granted : SessionAccess::refused;
        EXPECT_EQ(access.accessibility(), expected);
        EXPECT_EQ(access.requestAccessibility(), expected);
        EXPECT_EQ(access.screenCapture(), expected);
        EXPECT_EQ(access.requestScreenCapture(), expected);
        const auto reason = access.refusalReason(OnboardingPermission::screenRecording);
        EXPECT_EQ(reason.has_value(), c.session != Session::x11);
        if (c.session == Session::wayland) {
            EXPECT_NE(reason->find("Wayland"), std::string::npos) << *reason;
        }
    }
}

TEST_F(LinuxPrivacyAccessTest, CameraFollowsTheVideoDevices) {
    auto access = make({});
    EXPECT_EQ(access.cameraStatus(), AuthorizationStatus::notDetermined);
    EXPECT_FALSE(access.hasCamera());
    EXPECT_EQ(access.refusalReason(OnboardingPermission::camera), "There is no camera on this computer.");

    std::ofstream(devices_ / "null") << "";
    // A device that cannot be opened (a dangling link stands in for one the
    // user may not read; the tests may run as root, who reads everything).
    fs::create_symlink(devices_ / "gone", devices_ / "video0");
    EXPECT_EQ(access.cameraStatus(), AuthorizationStatus::denied);
    EXPECT_TRUE(access.hasCamera());
    const auto reason = access.refusalReason(OnboardingPermission::camera);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("video0"), std::string::npos);
    EXPECT_NE(reason->find("video"), std::string::npos);

    std::ofstream(devices_ / "video2") << "";
    EXPECT_EQ(access.cameraStatus(), AuthorizationStatus::authorized);
    EXPECT_EQ(access.refusalReason(OnboardingPermission::camera), std::nullopt);
}

TEST_F(LinuxPrivacyAccessTest, SettingsOpenTheDesktopsOwnApplication) {
    auto gnome = make({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}});
    EXPECT_FALSE(gnome.canOpenSettings());
    EXPECT_FALSE(gnome.openSettings("Privacy_Camera"));
    EXPECT_TRUE(launched_.empty());

    install("systemsettings", "systemsettings %U");
    install("org.gnome.Settings", "gnome-control-center --verbose");
    EXPECT_TRUE(gnome.canOpenSettings());
    EXPECT_TRUE(gnome.openSettings("Privacy_Camera"));
    auto kde = make({{"XDG_CURRENT_DESKTOP", "KDE"}});
    EXPECT_TRUE(kde.openSettings("Privacy_Camera"));
    ASSERT_EQ(launched_.size(), 2u);
    EXPECT_EQ(launched_[0], (std::vector<std::string>{"gnome-control-center", "--verbose"}));
    EXPECT_EQ(launched_[1], (std::vector<std::string>{"systemsettings"}));

    // Without a way to start programs the button stays hidden.
    LinuxPrivacyAccess::Options options;
    options.workspace = &workspace_;
    LinuxPrivacyAccess noLaunch(options);
    EXPECT_FALSE(noLaunch.canOpenSettings());
}

}  // namespace

#pragma once

// What a first-run flow runs over in tests: a virtual main queue, in-memory
// user defaults with a settings store, and permissions over a fake platform,
// all installed as the shared ones. It starts with everything allowed but
// calendars and the camera. The flow and view tests share it.

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Onboarding/OnboardingFlow.h"
#include "Services/Permissions/Permissions.h"
#include "Settings/SettingsStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

struct OnboardingTestEnvironment {
    OnboardingTestEnvironment() {
        access.accessibilityAccess = SessionAccess::granted;
        access.screenCaptureAccess = SessionAccess::granted;
        defaults.seed(Permissions::systemAudioAskedKey, true);
    }
    ~OnboardingTestEnvironment() { std::filesystem::remove_all(support); }

    // A new flow whose window-closing counts in `closes`.
    std::unique_ptr<OnboardingFlow> makeFlow() {
        return std::make_unique<OnboardingFlow>(permissions, defaults, queue, [this] { ++closes; });
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("onboarding-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    ScopedShared<UserDefaults> defaultsShared{defaults};
    SettingsStore settings{defaults, support};
    ScopedShared<SettingsStore> settingsShared{settings};
    FakePrivacyAccess access;
    Permissions permissions{access, defaults, queue};
    ScopedShared<Permissions> permissionsShared{permissions};
    int closes = 0;
};

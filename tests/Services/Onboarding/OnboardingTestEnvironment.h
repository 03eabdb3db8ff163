#pragma once

// What a first-run flow runs over in tests: a virtual main queue and a
// settings store over in-memory user defaults (both installed as the shared
// ones), permissions over a fake platform and a notification centre of its
// own. It starts with everything allowed but calendars and the camera. The
// flow and view tests share it.

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/NotificationCenter.h"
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
        return std::make_unique<OnboardingFlow>(permissions, defaults, queue, notifications, [this] { ++closes; });
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("onboarding-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    ScopedShared<SettingsStore> settingsShared{settings};
    FakePrivacyAccess access;
    Permissions permissions{access, defaults, queue};
    NotificationCenter notifications;
    int closes = 0;
};

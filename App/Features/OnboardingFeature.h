#pragma once

// The first-run window as the application runs it: its controller over the
// application's permissions and user defaults, and the notification centre its
// flows listen on for the debug notification. Start-up shows the window unless
// completed (AppDelegate); the settings window's "Show Welcome & Permissions…"
// opens it again. It has no section, views or steps of its own.
//
//   OnboardingFeature onboarding({mainQueue, defaults, permissions, [] { ... }});
//   onboarding.window().show();

#include "App/Features/Feature.h"
#include "Features/Onboarding/OnboardingWindowController.h"
#include "Platform/NotificationCenter.h"

#include <functional>

class OnboardingFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        UserDefaults& defaults;
        Permissions& permissions;
        // Runs once the accessibility trust arrives while the window is shown.
        std::function<void()> trusted;
    };

    explicit OnboardingFeature(Backends backends);

    OnboardingWindowController& window() { return window_; }

private:
    NotificationCenter notifications_;
    OnboardingWindowController window_;
};

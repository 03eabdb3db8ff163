#pragma once

// The first-run window: a small titled window ("Welcome to Korvid", 560 ×
// 460 points, not resizable) that explains the island and walks through the
// permissions still missing. Every show() starts a fresh flow at the welcome
// page, in the same window once it exists (which keeps its size and place).
// Closing it with its close button writes nothing, so it opens again at the
// next launch; "Start Using Korvid" writes "OnboardingCompleted" and closes it.
//
// App/ makes one over the application's permissions and user defaults and
// shows it at start-up unless completed; the settings window's "Show Welcome &
// Permissions…" calls show(). The window goes with this object (or with the
// application, whichever ends first). Main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

class MainQueue;
class NotificationCenter;
class OnboardingView;
class Permissions;
class UserDefaults;

class OnboardingWindowController {
public:
    static constexpr int windowWidth = 560;
    static constexpr int windowHeight = 460;

    struct Backends {
        Permissions& permissions;
        UserDefaults& defaults;
        MainQueue& queue;
        // Where the flows listen for the debug notification.
        NotificationCenter& notifications;
        // Runs once the accessibility trust arrives while the window is shown
        // (App/ gives it: the notification mirror starts at once).
        std::function<void()> trusted;
    };

    explicit OnboardingWindowController(Backends backends);
    ~OnboardingWindowController();
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // Opens (or reopens) the window with a new flow and brings it to the front.
    void show();
    // show(), unless the user finished the first-run window before. Returns
    // whether it was shown.
    bool showUnlessCompleted();

    // The window once made (none before the first show).
    QWidget* window() const { return window_.data(); }
    OnboardingView* view() const;

private:
    void close();

    Backends b_;

    QPointer<QWidget> window_;
    QPointer<OnboardingView> view_;
};

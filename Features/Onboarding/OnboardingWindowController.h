#pragma once

// The first-run window: a small titled window ("Welcome to Korvid", 560 ×
// 460 points, not resizable) that explains the island and walks through the
// permissions still missing. Every show() starts a fresh flow at the welcome
// page, in the same window once it exists (which keeps its size and place).
// Closing it with its close button writes nothing, so it opens again at the
// next launch; "Start Using Korvid" writes "OnboardingCompleted" and closes it.
//
// App/ calls showUnlessCompleted() once at start-up, after Permissions and
// the settings store are installed; the settings window's "Show Welcome &
// Permissions…" calls show(). Main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

class OnboardingView;

class OnboardingWindowController {
public:
    static constexpr int windowWidth = 560;
    static constexpr int windowHeight = 460;

    static OnboardingWindowController& shared();

    // Opens (or reopens) the window with a new flow and brings it to the front.
    void show();
    // show(), unless the user finished the first-run window before. Returns
    // whether it was shown.
    bool showUnlessCompleted();

    // Runs once the accessibility trust arrives while the window is shown
    // (App/ sets it: the notification mirror starts at once).
    std::function<void()> trusted;

    // The window once made (none before the first show).
    QWidget* window() const { return window_.data(); }
    OnboardingView* view() const;

private:
    OnboardingWindowController() = default;
    void close();

    QPointer<QWidget> window_;
    QPointer<OnboardingView> view_;
};

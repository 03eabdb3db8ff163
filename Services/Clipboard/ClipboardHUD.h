#pragma once

// The copy, cut and paste toast: a short wing ("Copied", "Cut", "Pasted")
// whenever the user copies, cuts or pastes anywhere. It looks at the
// clipboard's change count at each change the pasteboard announces (or every
// 0.4 s where changes are not announced) and, while key monitoring is
// allowed, at every key-down; it never reads the clipboard beyond its item
// count and type names.
//
// A change is decided 0.3 s after it was noticed, so a paste keystroke or a
// quiet change of the clipboard service that happens meanwhile still
// silences it. Without key monitoring every change is announced as "Copied".
//
// Main queue only; time from the main queue.

#include "IslandCore/Clipboard/ClipboardHUDSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/EventMonitorEvent.h"
#include "Platform/MainQueue.h"
#include "Platform/Pasteboard.h"
#include "Services/Shell/EventMonitors.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

class LiveActivityCenter;
class SettingsStore;

class ClipboardHUD {
public:
    struct Backends {
        MainQueue& mainQueue;
        SettingsStore& settings;
        Pasteboard& pasteboard;
        LiveActivityCenter& activities;
        EventMonitorBackend& eventMonitors;
        // Whether key-downs of other applications can be seen (X11: XInput2).
        std::function<bool()> keysTrusted;
        // The clipboard service's quiet change counts (none while it does not exist).
        std::function<std::deque<std::int64_t>()> quietChangeCounts;
        // Whether clean mode locks the keyboard.
        std::function<bool()> cleanModeActive;
    };

    static constexpr double kPollInterval = 0.4;
    static constexpr double kPollTolerance = 0.1;
    static constexpr double kDecisionDelay = 0.3;
    static constexpr int kPollsPerTrustCheck = 5;
    static constexpr std::int64_t kPriority = 80;

    explicit ClipboardHUD(Backends backends);
    ~ClipboardHUD();
    ClipboardHUD(const ClipboardHUD&) = delete;
    ClipboardHUD& operator=(const ClipboardHUD&) = delete;

    // Applies the "ClipboardHUD" setting: on starts polling (and key monitors
    // when allowed), off stops everything.
    void refresh();
    // One key-down from either monitor.
    void handle(const EventMonitorEvent& event);

    bool isPolling() const { return poll_.has_value(); }
    bool keysInstalled() const { return monitors_.count() > 0; }

private:
    void startPolling();
    void pollTick();
    void checkClipboard();
    void decide(std::int64_t changeCount, Date changedAt);
    void trustCheck();
    void startKeys();
    void stopKeys();
    void show(ClipboardAction action);

    Backends backends_;
    EventMonitors monitors_;
    std::optional<Cancellable> poll_;
    Cancellable changes_;
    // The clipboard read for the last decision and the last paste key: a
    // newer one replaces it.
    Cancellable decisionRead_;
    Cancellable pasteRead_;
    std::int64_t lastCount_ = 0;
    std::optional<ClipboardHUDSupport::Shortcut> lastShortcut_;
    Date lastPaste_ = Date::fromSecondsSince1970(-1e18);
    std::optional<std::string> shownID_;
    std::int64_t alertNumber_ = 0;
    int pollsUntilTrustCheck_ = 0;
    bool keysTrusted_ = false;
    AliveToken alive_;
};

#pragma once

// Mirrors other applications' notifications into the island. While the
// setting "NotificationMirror" is on and the session bus lets Korvid watch
// it, every notification sent on the bus is read as a banner; calls within
// 0.15 s form one scan, banners seen in the last 30 s are dropped, and each
// new one goes to the top of `recent` (the 20 newest, memory only) and into
// the wing "notification" for 6 s. Nothing is written anywhere.
//
// Main queue only; the bus delivers on its own thread and its calls are
// moved here first.
//
//   NotificationMirrorService mirror({bus, queue, settings, activities, workspace});
//   mirror.refresh();

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Notifications/MirroredNotification.h"
#include "IslandCore/Notifications/NotificationCall.h"
#include "IslandCore/Notifications/NotificationDeduper.h"
#include "Platform/AliveToken.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LiveActivityCenter;
class MainQueue;
class NotificationBus;
class Permissions;
class SettingsStore;
class Workspace;

class NotificationMirrorService {
public:
    struct Entry {
        // New for every mirrored banner, so the same content twice gives two entries.
        int64_t id = 0;
        MirroredNotification notification;
        Date date;
        // The sender's installed application (a checked desktop-file id), if any.
        std::optional<std::string> applicationID;
        // Its icon: the entry's Icon= (a theme name or a path), else the
        // theme icon the sender named; none draws the bell.
        std::optional<std::string> icon;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct Backends {
        NotificationBus& bus;
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        // Told to read the accessibility trust again at each refresh; none: nothing to tell.
        Permissions* permissions = nullptr;
    };

    static constexpr size_t kRecentLimit = 20;
    static constexpr double kScanDelay = 0.15;
    static constexpr double kDedupeWindow = 30;
    static constexpr double kWingSeconds = 6;

    explicit NotificationMirrorService(Backends backends);
    ~NotificationMirrorService();
    NotificationMirrorService(const NotificationMirrorService&) = delete;
    NotificationMirrorService& operator=(const NotificationMirrorService&) = delete;

    // Newest first, at most 20. The section's "Clear" assigns an empty list.
    Published<std::vector<Entry>> recent;
    // True while the bus is watched.
    Published<bool> running{false};
    // Why the session bus refused to be watched, from the last attempt;
    // none while it allowed it (or nothing was tried yet).
    Published<std::optional<std::string>> refusal;

    // Starts the mirror when the setting is on, else stops it (and drops a
    // scan still pending). Safe to call at any time, as often as wanted; also
    // re-reads the accessibility trust into Permissions.
    void refresh();
    // Starts the notification's application, when it named an installed one.
    void open(const Entry& entry);

private:
    void attach();
    void detach();
    void receive(NotificationCall call);
    void scheduleScan();
    void scan();
    struct Sender {
        std::string app;
        std::optional<std::string> applicationID;
        std::optional<std::string> icon;
    };
    Sender sender(const NotificationCall& call) const;
    void mirror(const MirroredNotification& notification, const Sender& sender);

    Backends backends_;
    NotificationDeduper deduper_{kDedupeWindow};
    std::vector<NotificationCall> pendingCalls_;
    WorkItem pending_;
    int64_t nextEntryID_ = 1;
    // Bumped at every start and stop: calls the bus delivered for an earlier
    // watch are dropped.
    int64_t watch_ = 0;
    // Expired at destruction: calls the bus delivers later and a scan still
    // scheduled find the service gone.
    AliveToken alive_;
};

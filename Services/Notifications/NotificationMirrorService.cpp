#include "Services/Notifications/NotificationMirrorService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Notifications/NotificationSupport.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationBus.h"
#include "Platform/Workspace.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Permissions/Permissions.h"
#include "Settings/SettingsStore.h"

NotificationMirrorService::NotificationMirrorService(Backends backends) : backends_(std::move(backends)) {}

NotificationMirrorService::~NotificationMirrorService() {
    alive_.expire();
    if (running.value()) backends_.bus.stop();
    pending_.cancel();
}

void NotificationMirrorService::refresh() {
    if (backends_.permissions) backends_.permissions->refreshAccessibility();
    if (backends_.settings.notificationMirror.value())
        attach();
    else
        detach();
}

void NotificationMirrorService::attach() {
    if (running.value()) return;
    const int64_t watch = ++watch_;
    MainQueue& queue = backends_.queue;
    NotificationBus::Handlers handlers;
    // The bus calls on its own thread; the guard is checked once the call is on the main queue.
    handlers.call = [this, alive = alive_.guard(), watch, &queue](NotificationCall call) {
        queue.post([this, alive, watch, call = std::move(call)]() mutable {
            if (alive && watch_ == watch) receive(std::move(call));
        });
    };
    handlers.lost = [this, alive = alive_.guard(), watch, &queue] {
        queue.post([this, alive, watch] {
            if (!alive || watch_ != watch) return;
            Log::app().error("notifications: the session bus went away");
            running.set(false);
        });
    };
    const std::optional<std::string> refused = backends_.bus.start(std::move(handlers));
    if (refused) {
        Log::app().error("notifications: BecomeMonitor failed: %{public}s", *refused);
        ++watch_;
        refusal.set(refused);
        running.set(false);
        return;
    }
    refusal.set(std::nullopt);
    running.set(true);
}

void NotificationMirrorService::detach() {
    ++watch_;
    pending_.cancel();
    pendingCalls_.clear();
    if (running.value()) backends_.bus.stop();
    running.set(false);
}

void NotificationMirrorService::receive(NotificationCall call) {
    pendingCalls_.push_back(std::move(call));
    scheduleScan();
}

void NotificationMirrorService::scheduleScan() {
    pending_.cancel();
    pending_ = backends_.queue.postAfter(kScanDelay, [this, alive = alive_.guard()] {
        if (alive) scan();
    });
}

NotificationMirrorService::Sender NotificationMirrorService::sender(const NotificationCall& call) const {
    Sender result;
    result.app = call.appName;
    // Only an installed entry named by a plain desktop-file id counts: the
    // sender's texts never become a path or a command.
    std::optional<DesktopEntry> entry;
    for (const std::optional<std::string>& id : {call.desktopEntry, std::optional<std::string>(call.appName)}) {
        if (entry || !id || !NotificationSupport::isSafeDesktopID(*id)) continue;
        entry = backends_.workspace.application(*id);
    }
    if (entry) {
        result.applicationID = entry->id;
        if (!entry->name.empty()) result.app = entry->name;
        if (!entry->icon.empty()) result.icon = entry->icon;
    }
    if (!result.icon && NotificationSupport::isThemeIconName(call.appIcon)) result.icon = call.appIcon;
    return result;
}

void NotificationMirrorService::scan() {
    std::vector<NotificationCall> calls;
    calls.swap(pendingCalls_);
    AXNode root;
    root.role = "AXApplication";
    std::vector<Sender> senders;
    for (const NotificationCall& call : calls) {
        senders.push_back(sender(call));
        root.children.push_back(NotificationSupport::bannerNode(senders.back().app, call.summary,
                                                                NotificationSupport::plainText(call.body)));
    }
    const auto fresh = deduper_.fresh(NotificationSupport::banners(root), backends_.queue.now());
    for (const MirroredNotification& n : fresh) {
        const size_t index = n.path.empty() ? 0 : static_cast<size_t>(n.path.front());
        if (index < senders.size()) mirror(n, senders[index]);
    }
}

void NotificationMirrorService::mirror(const MirroredNotification& n, const Sender& sender) {
    Entry entry;
    entry.id = nextEntryID_++;
    entry.notification = n;
    entry.date = backends_.queue.now();
    entry.applicationID = sender.applicationID;
    entry.icon = sender.icon;
    std::vector<Entry> list = recent.value();
    list.insert(list.begin(), entry);
    if (list.size() > kRecentLimit) list.resize(kRecentLimit);
    recent.set(std::move(list));

    Log::app().info("notifications: mirrored banner from %{private}s", n.app.value_or("?"));
    const std::string text = NotificationSupport::wingText(n, 60);
    auto activity = std::make_shared<LiveActivity>();
    activity->id = "notification";
    activity->sectionID = "notifications";
    activity->wingWidth = WingMetrics::wingWidth(text, 60, 140);
    const std::optional<std::string> icon = sender.icon;
    activity->leading = [icon] {
        return icon ? WingContent::custom("notification.icon", *icon)
                    : WingContent::icon("bell.fill", WingTint::accent());
    };
    activity->trailing = [text] { return WingContent::text(text, WingTint::primaryText()); };
    backends_.activities.post(activity, ActivityPriority::imminent, kWingSeconds);
}

void NotificationMirrorService::open(const Entry& entry) {
    if (!entry.applicationID || !NotificationSupport::isSafeDesktopID(*entry.applicationID)) return;
    if (auto application = backends_.workspace.application(*entry.applicationID))
        backends_.workspace.launchApplication(*application);
}

#include "Services/Clipboard/ClipboardHUD.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <memory>

ClipboardHUD::ClipboardHUD(Backends backends) : backends_(std::move(backends)), monitors_(backends_.eventMonitors) {
    lastCount_ = backends_.pasteboard.changeCount();
}

ClipboardHUD::~ClipboardHUD() { alive_.expire(); }

void ClipboardHUD::refresh() {
    if (!backends_.settings.clipboardHUD.value()) {
        poll_.reset();
        changes_.cancel();
        stopKeys();
        keysTrusted_ = false;
        return;
    }
    startPolling();
    trustCheck();
}

void ClipboardHUD::startPolling() {
    if (poll_) return;
    lastCount_ = backends_.pasteboard.changeCount();
    AliveToken::Guard alive = alive_.guard();
    changes_ = backends_.pasteboard.watchChanges([this, alive] {
        if (alive) checkClipboard();
    });
    if (changes_.isActive()) {
        // Changes are announced: the timer only looks at the key monitors' trust.
        poll_ =
            backends_.mainQueue.scheduleRepeating(kPollInterval * kPollsPerTrustCheck, kPollTolerance, [this, alive] {
                if (alive) trustCheck();
            });
        return;
    }
    poll_ = backends_.mainQueue.scheduleRepeating(kPollInterval, kPollTolerance, [this, alive] {
        if (alive) pollTick();
    });
}

void ClipboardHUD::pollTick() {
    checkClipboard();
    if (--pollsUntilTrustCheck_ > 0) return;
    pollsUntilTrustCheck_ = kPollsPerTrustCheck;
    trustCheck();
}

void ClipboardHUD::checkClipboard() {
    const std::int64_t count = backends_.pasteboard.changeCount();
    if (count == lastCount_) return;
    lastCount_ = count;
    const Date changedAt = backends_.mainQueue.now();
    AliveToken::Guard alive = alive_.guard();
    backends_.mainQueue.postAfter(kDecisionDelay, [this, alive, count, changedAt] {
        if (alive) decide(count, changedAt);
    });
}

void ClipboardHUD::decide(std::int64_t changeCount, Date changedAt) {
    if (backends_.cleanModeActive && backends_.cleanModeActive()) return;
    if (backends_.quietChangeCounts) {
        const auto quiet = backends_.quietChangeCounts();
        if (std::find(quiet.begin(), quiet.end(), changeCount) != quiet.end()) return;
    }
    if (changedAt <= lastPaste_) return;
    struct Seen {
        std::optional<std::int64_t> items;
        std::vector<std::string> types;
    };
    auto seen = std::make_shared<Seen>();
    AliveToken::Guard alive = alive_.guard();
    decisionRead_ = backends_.pasteboard.read(
        [seen](PasteboardReader& reader) {
            seen->items = reader.itemCount();
            if (seen->items && *seen->items > 0) seen->types = reader.types();
        },
        [this, alive, seen, changedAt] {
            if (!alive || !seen->items || *seen->items == 0 || changedAt <= lastPaste_) return;
            const auto& background = ClipboardHUDSupport::backgroundTypes();
            for (const auto& type : seen->types)
                if (background.count(type)) return;
            show(ClipboardHUDSupport::action(changedAt, lastShortcut_, ClipboardHUDSupport::kShortcutWindow));
        });
}

void ClipboardHUD::handle(const EventMonitorEvent& event) {
    if (event.type != EventMonitorEventType::keyDown || event.isARepeat) return;
    if (backends_.cleanModeActive && backends_.cleanModeActive()) return;
    const std::uint64_t flags = event.modifierFlags;
    const auto action = ClipboardHUDSupport::action(
        event.positionalKeyCode, event.charactersIgnoringModifiers, flags & EventModifierFlag::command,
        flags & EventModifierFlag::shift, flags & EventModifierFlag::option, flags & EventModifierFlag::control);
    if (!action) return;
    const Date now = backends_.mainQueue.now();
    if (*action == ClipboardAction::paste) {
        auto items = std::make_shared<std::optional<std::int64_t>>();
        AliveToken::Guard alive = alive_.guard();
        pasteRead_ = backends_.pasteboard.read([items](PasteboardReader& reader) { *items = reader.itemCount(); },
                                               [this, alive, items, now] {
                                                   if (!alive || !*items || **items == 0) return;
                                                   lastPaste_ = std::max(lastPaste_, now);
                                                   show(ClipboardAction::paste);
                                               });
        return;
    }
    lastShortcut_ = ClipboardHUDSupport::Shortcut{*action, now};
    AliveToken::Guard alive = alive_.guard();
    for (double delay : {0.12, 0.3})
        backends_.mainQueue.postAfter(delay, [this, alive] {
            if (alive) checkClipboard();
        });
}

void ClipboardHUD::trustCheck() {
    const bool trusted = backends_.keysTrusted && backends_.keysTrusted();
    if (trusted != keysTrusted_) {
        keysTrusted_ = trusted;
        stopKeys();
        if (trusted) startKeys();
    } else if (trusted && !keysInstalled()) {
        stopKeys();
        startKeys();
    }
}

void ClipboardHUD::startKeys() {
    if (keysInstalled()) return;
    const auto mask = EventMonitorMask::of({EventMonitorEventType::keyDown});
    AliveToken::Guard alive = alive_.guard();
    monitors_.addGlobal(mask, [this, alive](const EventMonitorEvent& event) {
        if (alive) handle(event);
    });
    monitors_.addLocal(mask, [this, alive](const EventMonitorEvent& event) -> std::optional<EventMonitorEvent> {
        if (alive) handle(event);
        return event;
    });
}

void ClipboardHUD::stopKeys() { monitors_.removeAll(); }

void ClipboardHUD::show(ClipboardAction action) {
    const char* symbol = action == ClipboardAction::copy  ? "doc.on.doc.fill"
                         : action == ClipboardAction::cut ? "scissors"
                                                          : "doc.on.clipboard.fill";
    const std::string text = AppResources::localized(ClipboardHUDSupport::message(action));
    ++alertNumber_;
    const std::string id = "clipboard.hud." + std::to_string(alertNumber_);
    LiveActivity activity;
    activity.id = id;
    activity.sectionID = "clipboard";
    activity.wingWidth = WingMetrics::wingWidth(text, 56, 140);
    activity.leading = [symbol] { return WingContent::icon(symbol, WingTint::accent()); };
    activity.trailing = [text] { return WingContent::text(text, WingTint::primaryText()); };
    auto& centre = backends_.activities;
    centre.post(std::move(activity), kPriority, backends_.settings.clipboardHUDDuration.value());
    if (shownID_ && centre.activities().count(*shownID_)) centre.end(*shownID_);
    shownID_ = id;
}

#include "Services/Calendar/CalendarService.h"

#include "IslandCore/Calendar/CalendarSupport.h"
#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/MainQueue.h"
#include "Platform/Workspace.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr const char* kWingID = "calendar";
constexpr double kCountdownInterval = 15;

// "5m" for the minutes left (rounded up), "Now" from the start on.
std::string countdownText(Date start, Date now) {
    const double minutes = std::ceil(start.secondsSince(now) / 60);
    if (!(minutes >= 1)) return AppResources::localized("Now");
    return std::to_string(static_cast<int64_t>(std::min(minutes, 1e9))) + "m";
}

}  // namespace

CalendarService::CalendarService(Backends backends) : backends_(std::move(backends)) {
    settled_ = backends_->queue.now().adding(std::max(0.0, backends_->settleDelay));
    displayedMonth.set(backends_->queue.now());
    access.set(backends_->store.access());
}

CalendarService::~CalendarService() {
    alive_.expire();
    if (backends_) {
        if (observing_) backends_->store.setChangeHandler({});
        boundaryWork_.cancel();
        settledWork_.cancel();
    }
}

CalendarService& CalendarService::unavailable() {
    static CalendarService standIn;
    return standIn;
}

void CalendarService::setActive(bool active) {
    if (!backends_) return;
    active_ = active;
    if (active) {
        if (observing_ || settling_) return;
        const double wait = settled_.secondsSince(backends_->queue.now());
        if (wait > 0) {
            settling_ = true;
            settledWork_ = backends_->queue.postAfter(wait, [this, alive = alive_.guard()] {
                if (!alive) return;
                settling_ = false;
                observe();
            });
            return;
        }
        observe();
    } else {
        settledWork_.cancel();
        settling_ = false;
        if (observing_) backends_->store.setChangeHandler({});
        observing_ = false;
        subscriptions_.clear();
        boundaryWork_.cancel();
        ++generation_;  // a fetch still out is not assigned
        endWing();
    }
}

void CalendarService::observe() {
    observing_ = true;
    // The store calls on its own thread; the guard is checked once the call is on the main
    // queue, and a burst of changes gives one reload.
    backends_->store.setChangeHandler([this, alive = alive_.guard(), &queue = backends_->queue] {
        queue.post([this, alive] {
            if (alive) scheduleReload();
        });
    });
    const auto later = [this, alive = alive_.guard()](const auto&) {
        if (alive) scheduleReload();
    };
    SettingsStore& settings = backends_->settings;
    subscriptions_.push_back(settings.calendarHidden.publisher().dropFirst().sink(later));
    subscriptions_.push_back(settings.calendarLeadMinutes.publisher().dropFirst().sink(later));
    subscriptions_.push_back(settings.calendarActivity.publisher().dropFirst().sink(later));
    subscriptions_.push_back(displayedMonth.publisher().removeDuplicates().dropFirst().sink(later));
    reload();
}

void CalendarService::scheduleReload() {
    if (reloadPending_ || !backends_) return;
    reloadPending_ = true;
    backends_->queue.post([this, alive = alive_.guard()] {
        if (!alive) return;
        reloadPending_ = false;
        reload();
    });
}

void CalendarService::reload() {
    if (!backends_) return;
    CalendarStore& store = backends_->store;
    access.set(store.access());
    const int64_t generation = ++generation_;
    if (access.value() != Access::granted || !active_) {
        assign({});
        return;
    }
    const std::vector<CalendarSource> all = store.calendars();
    calendars.set(all);
    const auto& hidden = backends_->settings.calendarHidden.value();
    std::vector<std::string> visible;
    for (const CalendarSource& source : all)
        if (std::find(hidden.begin(), hidden.end(), source.id) == hidden.end()) visible.push_back(source.id);

    const Calendar calendar = backends_->calendar();
    const Date now = backends_->queue.now();
    const Date today = calendar.startOfDay(now).value_or(now);
    const std::vector<Date> grid = CalendarSupport::monthGrid(displayedMonth.value(), calendar);
    const Date gridStart = grid.empty() ? today : grid.front();
    const Date gridLast = grid.empty() ? today : grid.back();
    const Date start = std::min(gridStart, today);
    const Date end = std::max(calendar.addingDays(gridLast, 1).value_or(gridLast.adding(86400)),
                              calendar.addingDays(today, 3).value_or(today.adding(3 * 86400)));
    if (visible.empty()) {
        assign({});
        return;
    }
    // The store answers on its own thread; the guard is checked on the main queue.
    store.fetch({start, end, std::move(visible)},
                [this, alive = alive_.guard(), generation, &queue = backends_->queue](std::vector<AgendaEvent> loaded) {
                    queue.post([this, alive, generation, loaded = std::move(loaded)]() mutable {
                        if (!alive || generation_ != generation) return;
                        assign(std::move(loaded));
                    });
                });
}

void CalendarService::assign(std::vector<AgendaEvent> loaded) {
    for (AgendaEvent& event : loaded) {
        if (event.title.empty()) event.title = AppResources::localized("Untitled");
        if (event.color.size() < 3) event.color = {0.5, 0.5, 0.5};
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const AgendaEvent& a, const AgendaEvent& b) { return a.start < b.start; });
    events.set(std::move(loaded));
    updateActivity();
}

void CalendarService::updateActivity() {
    boundaryWork_.cancel();
    SettingsStore& settings = backends_->settings;
    const Date now = backends_->queue.now();
    const double lead = static_cast<double>(std::clamp<int64_t>(settings.calendarLeadMinutes.value(), 0, 24 * 60)) * 60;
    std::optional<AgendaEvent> imminent;
    if (settings.calendarActivity.value()) imminent = CalendarSupport::imminent(events.value(), now, lead);
    if (imminent)
        postWing(*imminent);
    else
        endWing();

    const Calendar calendar = backends_->calendar();
    const Date today = calendar.startOfDay(now).value_or(now);
    std::optional<Date> next = calendar.addingDays(today, 1);
    if (!next || *next <= now) next = now.adding(86400);
    for (const AgendaEvent& event : CalendarSupport::upcoming(events.value(), now))
        for (const Date boundary : {event.start.adding(-lead), event.start.adding(120)})
            if (boundary > now && boundary < *next) next = boundary;
    boundaryWork_ = backends_->queue.postAfter(next->secondsSince(now) + 0.5, [this, alive = alive_.guard()] {
        if (alive) reload();
    });
}

void CalendarService::postWing(const AgendaEvent& event) {
    const bool restart = !wingUp_ || wingStart_ != event.start;
    wingUp_ = true;
    wingStart_ = event.start;
    const std::string symbol = CalendarSupport::meetingLink(event) ? "video.fill" : "calendar";
    const auto& c = event.color;
    const WingTint tint = WingTint::rgb(c.at(0), c.at(1), c.at(2));
    if (restart) {
        countdownTimer_ = {};
        tickCountdown();
        countdownTimer_ = backends_->queue.scheduleRepeating(kCountdownInterval, 0, [this, alive = alive_.guard()] {
            if (alive) tickCountdown();
        });
    }
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kWingID;
    activity->sectionID = "calendar";
    activity->wingWidth = 60;
    activity->leading = [symbol, tint] { return WingContent::icon(symbol, tint); };
    activity->trailing = [this, alive = alive_.guard()] {
        return WingContent::text(alive ? countdown.value() : std::string(), WingTint::primaryText());
    };
    activity->contentChanged = countdown.publisher().map([](const auto&) { return std::monostate{}; });
    backends_->activities.post(activity, ActivityPriority::imminent);
}

void CalendarService::tickCountdown() { countdown.set(countdownText(wingStart_, backends_->queue.now())); }

void CalendarService::endWing() {
    countdownTimer_ = {};
    if (!wingUp_) return;
    wingUp_ = false;
    backends_->activities.end(kWingID);
}

void CalendarService::requestAccess() {
    if (!backends_) return;
    backends_->store.requestAccess();
    backends_->queue.post([this, alive = alive_.guard()] {
        if (alive) reload();
    });
}

std::vector<AgendaEvent> CalendarService::eventsOn(Date day) const {
    if (!backends_) return {};
    return CalendarSupport::events(events.value(), day, backends_->calendar());
}

void CalendarService::openInCalendar(const AgendaEvent&) {
    if (!backends_) return;
    // Calendar applications take no link to one event: the application opens.
    if (auto application = backends_->workspace.defaultApplication("text/calendar"))
        backends_->workspace.launchApplication(*application);
}

void CalendarService::openPrivacySettings() {
    if (backends_ && backends_->openPrivacySettings) backends_->openPrivacySettings();
}

#include "Platform/Linux/Modules/EdsCalendarStore.h"

#include "Platform/Linux/Modules/GioSessionBus.h"
#include "Platform/Log.h"

#include <libecal/libecal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Opening a calendar does not wait for its backend to come online: an
// offline backend answers from its cache, and a reload follows its changes.
constexpr guint32 kDoNotWait = static_cast<guint32>(-1);

std::string text(const char* value) { return value ? value : ""; }

std::optional<std::string> optionalText(const char* value) {
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

Date dateOf(ICalTime* time, ICalTimezone* local) {
    ICalTimezone* zone = nullptr;
    if (i_cal_time_is_date(time))
        zone = local;  // an all-day date starts at the user's midnight
    else if (i_cal_time_is_utc(time))
        zone = i_cal_timezone_get_utc_timezone();
    else if (ICalTimezone* own = i_cal_time_get_timezone(time))
        zone = own;
    else
        zone = local;  // floating time
    return Date::fromSecondsSince1970(static_cast<double>(i_cal_time_as_timet_with_zone(time, zone)));
}

struct FetchContext {
    std::string sourceID;
    std::vector<double> color;
    ICalTimezone* zone = nullptr;
    std::vector<AgendaEvent> events;
};

gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**) {
    auto* context = static_cast<FetchContext*>(data);
    AgendaEvent event;
    event.start = dateOf(start, context->zone);
    event.end = dateOf(end, context->zone);
    if (event.end < event.start) event.end = event.start;
    event.isAllDay = i_cal_time_is_date(start);
    // One id per occurrence: the calendar, the event's UID and this start.
    char seconds[32];
    const auto written =
        std::to_chars(seconds, seconds + sizeof seconds, static_cast<int64_t>(event.start.secondsSince1970));
    event.id = context->sourceID + "\x1f" + text(i_cal_component_get_uid(component)) + "\x1f" +
               std::string(seconds, written.ptr);
    event.title = text(i_cal_component_get_summary(component));
    event.location = optionalText(i_cal_component_get_location(component));
    event.notes = optionalText(i_cal_component_get_description(component));
    if (ICalProperty* property = i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY)) {
        if (const char* url = i_cal_property_get_url(property)) event.url = URL::parse(url);
        g_object_unref(property);
    }
    event.color = context->color;
    context->events.push_back(std::move(event));
    return TRUE;
}

}  // namespace

// The worker's state, shared by the store and the worker's thread: a worker
// held in a call to the calendar server when the store goes is let go, and
// the last of the two to let go of it frees it. What reaches the store's
// owner (the change handler, a fetch's answer) is called under `callMutex`,
// which the store's end takes to clear them, so nothing the worker does after
// the end reaches the owner.
struct EdsCalendarStore::Worker : std::enable_shared_from_this<EdsCalendarStore::Worker> {
    explicit Worker(std::string timeZoneID) : zoneID(std::move(timeZoneID)) {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        cancellable = g_cancellable_new();
    }

    ~Worker() {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void begin() {
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }

    // The store's end: no handler or fetch answer runs from now on (one under
    // way is waited for), every call to the server under way or to come is
    // cancelled, and the worker winds down. Waits up to kEndWait for it to
    // end; one still held then (a server or bus that does not answer even a
    // cancelled call, such as a client's opening or closing) ends on its own,
    // unwaited.
    void end() {
        {
            std::lock_guard lock(callMutex);
            handler = nullptr;
            answering = false;
        }
        g_cancellable_cancel(cancellable);
        post([this] { g_main_loop_quit(loop); });
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, kEndWait, [this] { return finished; }))
            Log::app().error("The calendar client did not end within %d ms; leaving it", int(kEndWait.count()));
    }

    // Runs `work` on the worker thread.
    void post(std::function<void()> work) {
        auto* boxed = new std::function<void()>(std::move(work));
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, context);
        g_source_unref(source);
    }

    void run() {
        g_main_context_push_thread_default(context);
        runLoop();
        g_main_context_pop_thread_default(context);
        std::lock_guard lock(mutex);
        finished = true;
        ended.notify_all();
    }

    void runLoop() {
        zone = i_cal_timezone_get_builtin_timezone(zoneID.c_str());
        if (!zone) zone = i_cal_timezone_get_utc_timezone();
        connect();
        g_main_loop_run(loop);
        loopEnded = true;
        afterConnect.clear();
        for (auto& [id, client] : clients) {
            if (client.view) {
                g_signal_handlers_disconnect_by_data(client.view, this);
                e_cal_client_view_stop(client.view, nullptr);
                g_object_unref(client.view);
            }
            g_object_unref(client.client);
        }
        clients.clear();
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
        }
        // Let pending cancellations and replies drain before the context goes.
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    // Worker thread.
    void connect() {
        if (registry || connecting) return;
        // GLib must never start a bus of its own (autolaunch), and the
        // registry would wait without a limit for a bus that does not answer.
        if (GioSessionBus::takeShared(GioSessionBus::kShortWait) != GioSessionBus::Answer::taken) {
            setAccess(CalendarAccess::denied);
            notify();
            return;
        }
        setAccess(CalendarAccess::unknown);
        // The registry is made away from the worker's thread and finished on
        // its context, so the worker stays free to end at once, even while
        // a server that does not answer holds the making (which the
        // cancellable may not end). Until then fetches wait (whenConnected).
        connecting = true;
        e_source_registry_new(cancellable, &Worker::registryMade, new std::weak_ptr<Worker>(weak_from_this()));
    }

    // On the worker's context: `data` is the worker the making was for. A
    // registry made once the worker's loop has ended is let go.
    static void registryMade(GObject*, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::weak_ptr<Worker>> owner(static_cast<std::weak_ptr<Worker>*>(data));
        GError* error = nullptr;
        ESourceRegistry* made = e_source_registry_new_finish(result, &error);
        if (error) g_error_free(error);
        const std::shared_ptr<Worker> self = owner->lock();
        if (!self || self->loopEnded) {
            if (made) g_object_unref(made);
            return;
        }
        self->connected(made);
    }

    // Worker thread: the registry is made (null: it could not be).
    void connected(ESourceRegistry* made) {
        connecting = false;
        std::vector<std::function<void()>> waiting;
        waiting.swap(afterConnect);
        registry = made;
        if (!registry) {
            setAccess(CalendarAccess::denied);
            notify();
        } else {
            watchRegistry();
        }
        for (auto& work : waiting) work();
    }

    // Runs `work` now, or once the registry being made is there (or could not be made).
    void whenConnected(std::function<void()> work) {
        if (connecting)
            afterConnect.push_back(std::move(work));
        else
            work();
    }

    // Worker thread: the calendars are read and followed, and access is granted.
    void watchRegistry() {
        for (const char* signal :
             {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect_swapped(registry, signal, G_CALLBACK(+[](Worker* self) {
                                         self->readCalendars();
                                         self->notify();
                                     }),
                                     this);
        readCalendars();
        setAccess(CalendarAccess::granted);
        notify();
    }

    void readCalendars() {
        std::vector<CalendarSource> list;
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            ESource* source = E_SOURCE(item->data);
            CalendarSource calendar;
            calendar.id = text(e_source_get_uid(source));
            calendar.title = text(e_source_get_display_name(source));
            auto* selectable =
                static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
            if (gchar* color = e_source_selectable_dup_color(selectable)) {
                if (auto parsed = EdsCalendarStore::parseColor(color)) calendar.color = *parsed;
                g_free(color);
            }
            list.push_back(std::move(calendar));
        }
        g_list_free_full(sources, g_object_unref);
        std::lock_guard lock(mutex);
        calendars = std::move(list);
    }

    // The opened client of a calendar, with its change view; null when it cannot be opened.
    ECalClient* client(const std::string& id) {
        if (auto it = clients.find(id); it != clients.end()) return it->second.client;
        ESource* source = e_source_registry_ref_source(registry, id.c_str());
        if (!source) return nullptr;
        GError* error = nullptr;
        EClient* opened =
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, kDoNotWait, cancellable, &error);
        g_object_unref(source);
        if (!opened) {
            if (error) g_error_free(error);
            return nullptr;
        }
        ECalClient* calendar = E_CAL_CLIENT(opened);
        e_cal_client_set_default_timezone(calendar, zone);
        Client entry{calendar, nullptr};
        if (e_cal_client_get_view_sync(calendar, "#t", &entry.view, cancellable, &error) && entry.view) {
            // Only later changes matter: the events already there are fetched anyway.
            e_cal_client_view_set_flags(entry.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect_swapped(entry.view, signal, G_CALLBACK(+[](Worker* self) { self->notify(); }), this);
            e_cal_client_view_start(entry.view, &error);
        }
        if (error) g_error_free(error);
        clients.emplace(id, entry);
        return calendar;
    }

    std::vector<AgendaEvent> fetch(const Window& window) {
        std::vector<AgendaEvent> events;
        if (!registry) return events;
        const auto seconds = [](Date d) -> std::optional<time_t> {
            const double s = std::floor(d.secondsSince1970);
            if (!std::isfinite(s) || std::fabs(s) > 1e12) return std::nullopt;
            return static_cast<time_t>(s);
        };
        const auto start = seconds(window.start), end = seconds(window.end.adding(0.999));
        if (!start || !end || *end <= *start) return events;
        std::map<std::string, std::vector<double>> colors;
        {
            std::lock_guard lock(mutex);
            for (const CalendarSource& c : calendars) colors[c.id] = c.color;
        }
        for (const std::string& id : window.calendarIDs) {
            auto color = colors.find(id);
            if (color == colors.end()) continue;  // not an enabled calendar
            ECalClient* calendar = client(id);
            if (!calendar) continue;
            FetchContext fetch{id, color->second, zone, {}};
            e_cal_client_generate_instances_sync(calendar, *start, *end, cancellable, addInstance, &fetch);
            for (AgendaEvent& event : fetch.events)
                if (event.start < window.end &&
                    (event.end > window.start || (event.end == event.start && event.start >= window.start)))
                    events.push_back(std::move(event));
        }
        return events;
    }

    // Gives a fetch its answer, unless the store has gone: nobody waits for it then.
    void answer(const FetchDone& done, std::vector<AgendaEvent> events) {
        std::lock_guard lock(callMutex);
        if (answering) done(std::move(events));
    }

    void setAccess(CalendarAccess value) {
        std::lock_guard lock(mutex);
        access = value;
    }

    void notify() {
        std::lock_guard lock(callMutex);
        if (handler) handler();
    }

    struct Client {
        ECalClient* client;
        ECalClientView* view;
    };

    // How long the store's end waits for the worker.
    static constexpr std::chrono::milliseconds kEndWait{200};

    const std::string zoneID;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Cancelled at the store's end: every call to the server takes it.
    GCancellable* cancellable = nullptr;
    std::atomic<int64_t> latestFetch{0};

    std::mutex mutex;  // guards the four below
    std::condition_variable ended;
    bool finished = false;
    CalendarAccess access = CalendarAccess::unknown;
    std::vector<CalendarSource> calendars;

    // Held while the handler or a fetch's answer runs; guards the two below.
    std::mutex callMutex;
    std::function<void()> handler;
    bool answering = true;  // until the store's end

    // Worker thread only.
    ICalTimezone* zone = nullptr;
    ESourceRegistry* registry = nullptr;
    bool connecting = false;  // the registry is being made
    bool loopEnded = false;
    std::vector<std::function<void()>> afterConnect;  // fetches waiting for the registry
    std::map<std::string, Client> clients;
};

EdsCalendarStore::EdsCalendarStore(std::string timeZoneID) : worker_(std::make_shared<Worker>(std::move(timeZoneID))) {
    worker_->begin();
}

EdsCalendarStore::~EdsCalendarStore() { worker_->end(); }

CalendarAccess EdsCalendarStore::access() {
    std::lock_guard lock(worker_->mutex);
    return worker_->access;
}

std::vector<CalendarSource> EdsCalendarStore::calendars() {
    std::lock_guard lock(worker_->mutex);
    return worker_->calendars;
}

void EdsCalendarStore::fetch(Window window, FetchDone done) {
    const int64_t id = ++worker_->latestFetch;
    Worker* worker = worker_.get();
    worker->post([worker, id, window = std::move(window), done = std::move(done)] {
        worker->whenConnected([worker, id, window, done] {
            // A newer fetch is queued behind this one: it answers instead.
            if (worker->latestFetch.load() != id) {
                worker->answer(done, {});
                return;
            }
            worker->answer(done, worker->fetch(window));
        });
    });
}

void EdsCalendarStore::setChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(worker_->callMutex);
    worker_->handler = std::move(handler);
}

void EdsCalendarStore::requestAccess() {
    Worker* worker = worker_.get();
    worker->post([worker] { worker->connect(); });
}

std::optional<std::vector<double>> EdsCalendarStore::parseColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 4) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<double> components;
    const size_t width = text.size() == 7 ? 2 : 1;
    for (size_t i = 1; i < text.size(); i += width) {
        int value = 0;
        for (size_t j = 0; j < width; ++j) {
            const int digit = hex(text[i + j]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        if (width == 1) value *= 17;
        components.push_back(value / 255.0);
    }
    return components;
}

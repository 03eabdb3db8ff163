// The calendar store against a private Evolution Data Server: a session bus of
// its own, temporary home and XDG folders, and a fixture calendar written as
// the personal calendar. Occurrences are compared with what python3's
// recurring-ical-events makes of the same file. And the store's end: nothing
// its worker does afterwards reaches the store's owner, and a server that
// does not answer while the registry is being made holds up nothing.

#include "Platform/Linux/Modules/EdsCalendarStore.h"

#include "Platform/Fake/LogCapture.h"
#include "tests/Platform/Linux/PrivateSessionBus.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentCalendarServer.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <libecal/libecal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Occurrence = std::tuple<int64_t, int64_t, bool, std::string>;  // start, end, all day, title

TEST(EdsCalendarStoreTest, ColoursAreReadFromHexTexts) {
    EXPECT_EQ(EdsCalendarStore::parseColor("#ff8000"), (std::vector<double>{1.0, 128 / 255.0, 0.0}));
    EXPECT_EQ(EdsCalendarStore::parseColor("#F80"), (std::vector<double>{1.0, 136 / 255.0, 0.0}));
    for (const char* bad : {"", "ff8000", "#ff80", "#gg0000", "#ff800000", "red"})
        EXPECT_EQ(EdsCalendarStore::parseColor(bad), std::nullopt) << bad;
}

// What python3's recurring-ical-events lists in [start, end), all-day dates at UTC midnight.
std::multiset<Occurrence> expected(const fs::path& ics, int64_t start, int64_t end) {
    const char* script = R"(
import sys, recurring_ical_events, icalendar, datetime, zoneinfo
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
utc = zoneinfo.ZoneInfo('UTC')
def ts(v):
    if isinstance(v, datetime.datetime):
        return int((v if v.tzinfo else v.replace(tzinfo=utc)).timestamp())
    return int(datetime.datetime(v.year, v.month, v.day, tzinfo=utc).timestamp())
at = lambda s: datetime.datetime.fromtimestamp(int(s), utc)
for e in recurring_ical_events.of(cal).between(at(sys.argv[2]), at(sys.argv[3])):
    s = e['DTSTART'].dt
    print(ts(s), ts(e['DTEND'].dt if 'DTEND' in e else s), 0 if isinstance(s, datetime.datetime) else 1, str(e.get('SUMMARY', '')))
)";
    auto run = runProgram({"/usr/bin/python3", "-c", script, ics.string(), std::to_string(start), std::to_string(end)},
                          {}, 60s);
    std::multiset<Occurrence> result;
    if (!run || run->status != 0) return result;
    std::istringstream lines(run->output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int64_t s = 0, e = 0;
        int allDay = 0;
        fields >> s >> e >> allDay;
        std::string title;
        std::getline(fields, title);
        if (!title.empty() && title.front() == ' ') title.erase(0, 1);
        result.emplace(s, e, allDay != 0, title);
    }
    return result;
}

std::vector<AgendaEvent> fetchNow(EdsCalendarStore& store, CalendarStore::Window window) {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::vector<AgendaEvent>> result;
    store.fetch(std::move(window), [&](std::vector<AgendaEvent> events) {
        std::lock_guard lock(mutex);
        result = std::move(events);
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait_for(lock, 60s, [&] { return result.has_value(); });
    return result.value_or(std::vector<AgendaEvent>{});
}

TEST(EdsCalendarStoreTest, OccurrencesOfAPrivateServerMatchTheReferenceExpansion) {
    std::string missing;
    if (!TestComponents::findProgram("dbus-run-session")) missing += " dbus-run-session";
    if (!fs::exists("/usr/libexec/evolution-source-registry")) missing += " evolution-data-server";
    auto python = runProgram({"/usr/bin/python3", "-c", "import recurring_ical_events"}, {}, 30s);
    if (!python || python->status != 0) missing += " python3-recurring-ical-events";
    REQUIRE_COMPONENT(missing.empty(), "needs the Debian packages that scripts/setup installs; missing:" + missing);

    const fs::path home = fs::temp_directory_path() / ("korvid-eds-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const fs::path ics = fs::path(TestPaths::source()) / "tests/Platform/Linux/calendar-fixture.ics";
    fs::create_directories(home / "data/evolution/calendar/system");
    fs::copy_file(ics, home / "data/evolution/calendar/system/calendar.ics");
    for (const char* sub : {"config", "cache", "runtime"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const std::map<std::string, std::optional<std::string>> environment{
        {"HOME", home.string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
        {"XDG_RUNTIME_DIR", (home / "runtime").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"DISPLAY", std::nullopt},
    };
    TestProcess bus(
        {"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
        environment);
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty());
    // This process talks to the private server too (the test runs in a process of its own).
    for (const auto& [name, value] : environment)
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

    {
        EdsCalendarStore store("UTC");
        std::mutex mutex;
        int changes = 0;
        store.setChangeHandler([&] {
            std::lock_guard lock(mutex);
            ++changes;
        });
        ASSERT_TRUE(eventually([&] { return store.access() != CalendarAccess::unknown; }, 30s));
        ASSERT_EQ(store.access(), CalendarAccess::granted);
        const auto calendars = store.calendars();
        const auto personal = std::find_if(calendars.begin(), calendars.end(),
                                           [](const CalendarSource& c) { return c.id == "system-calendar"; });
        ASSERT_NE(personal, calendars.end());
        EXPECT_EQ(personal->color.size(), 3u);

        const int64_t start = 1767225600, end = 1771113600;  // 2026-01-01 ... 2026-02-15 UTC
        const CalendarStore::Window window{
            Date::fromSecondsSince1970(start), Date::fromSecondsSince1970(end), {"system-calendar"}};
        const auto events = fetchNow(store, window);
        std::multiset<Occurrence> got;
        std::set<std::string> ids;
        for (const AgendaEvent& e : events) {
            got.emplace(static_cast<int64_t>(e.start.secondsSince1970), static_cast<int64_t>(e.end.secondsSince1970),
                        e.isAllDay, e.title);
            ids.insert(e.id);
            EXPECT_EQ(e.color, personal->color);
        }
        const auto reference = expected(ics, start, end);
        ASSERT_EQ(reference.size(), 8u);
        EXPECT_EQ(got, reference);
        EXPECT_EQ(ids.size(), events.size()) << "one id per occurrence";
        const auto standup =
            std::find_if(events.begin(), events.end(), [](const AgendaEvent& e) { return e.title == "Standup"; });
        ASSERT_NE(standup, events.end());
        EXPECT_EQ(standup->location, "https://acme.zoom.us/j/123");

        // An event added through libecal is announced and then fetched.
        {
            std::lock_guard lock(mutex);
            changes = 0;
        }
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
        ASSERT_NE(registry, nullptr);
        ESource* source = e_source_registry_ref_source(registry, "system-calendar");
        ASSERT_NE(source, nullptr);
        EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 30, nullptr, &error);
        ASSERT_NE(client, nullptr);
        ICalComponent* added = i_cal_component_new_from_string(
            "BEGIN:VEVENT\r\nUID:added@korvid.test\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260203T120000Z\r\n"
            "DTEND:20260203T130000Z\r\nSUMMARY:Added later\r\nEND:VEVENT\r\n");
        ASSERT_TRUE(e_cal_client_create_object_sync(E_CAL_CLIENT(client), added, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                    nullptr, &error))
            << (error ? error->message : "");
        g_object_unref(added);
        g_object_unref(client);
        g_object_unref(source);
        g_object_unref(registry);
        EXPECT_TRUE(eventually(
            [&] {
                std::lock_guard lock(mutex);
                return changes > 0;
            },
            30s));
        const auto after = fetchNow(store, window);
        EXPECT_EQ(after.size(), events.size() + 1);
        EXPECT_NE(
            std::find_if(after.begin(), after.end(), [](const AgendaEvent& e) { return e.title == "Added later"; }),
            after.end());
    }
    bus.closeInput();
    bus.wait(30s);
    fs::remove_all(home);
}

// A call the store makes to its owner (the change handler, a fetch's answer)
// that, the first time, waits long beyond the store's own wait for its worker
// for the store to go, as a worker held meanwhile would carry on; it records
// whether it went on with the store gone, when nobody may be called any more.
struct LateCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool storeGone = false;
    bool left = false;
    bool reachedAfterEnd = false;

    static std::function<void()> make(const std::shared_ptr<LateCall>& late) {
        return [late] {
            std::unique_lock lock(late->mutex);
            if (late->entered) return;
            late->entered = true;
            late->changed.notify_all();
            late->changed.wait_for(lock, 2s, [&] { return late->storeGone; });
            late->reachedAfterEnd = late->storeGone;
            late->left = true;
            late->changed.notify_all();
        };
    }
};

TEST(EdsCalendarStoreTest, NothingTheWorkerDoesAfterTheEndReachesTheOwner) {
    // No session bus: the store's worker answers "denied" at once, and calls.
    TempFolder runtime;
    EnvironmentChange environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    environment.set("XDG_RUNTIME_DIR", runtime.path().string());
    const struct {
        const char* name;
        std::function<void(EdsCalendarStore&, std::function<void()>)> call;
    } cases[] = {
        {"a change",
         [](EdsCalendarStore& store, std::function<void()> call) {
             store.setChangeHandler(std::move(call));
             store.requestAccess();
         }},
        {"a fetch's answer",
         [](EdsCalendarStore& store, std::function<void()> call) {
             store.fetch({Date::fromSecondsSince1970(0), Date::fromSecondsSince1970(86400), {"personal"}},
                         [call](std::vector<AgendaEvent>) { call(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto late = std::make_shared<LateCall>();
        auto store = std::make_unique<EdsCalendarStore>("UTC");
        c.call(*store, LateCall::make(late));
        {
            std::unique_lock lock(late->mutex);
            ASSERT_TRUE(late->changed.wait_for(lock, 60s, [&] { return late->entered; })) << "the store never called";
        }
        store.reset();
        std::unique_lock lock(late->mutex);
        late->storeGone = true;
        late->changed.notify_all();
        ASSERT_TRUE(late->changed.wait_for(lock, 60s, [&] { return late->left; }));
        EXPECT_FALSE(late->reachedAfterEnd) << "the store's owner was called after the store had ended";
    }
}

// The store ends while the calendar server it reaches has not answered the
// making of the source registry: the end cancels the making and the worker
// ends at once, without the moment's wait for a worker the server still holds.
TEST(EdsCalendarStoreTest, EndsAtOnceWhileASilentServerHoldsTheRegistrysMaking) {
    TempFolder folder;
    PrivateBus bus(folder / "bus");
    REQUIRE_COMPONENT(bus.running(), "no dbus-daemon");
    const auto server = silentCalendarServer(bus.address());
    REQUIRE_COMPONENT(server->readLine(60s) == "ready", "no python3 with dbus and gi");
    EnvironmentChange environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    LogCapture log;

    auto store = std::make_unique<EdsCalendarStore>("UTC");
    const std::optional<std::string> call = server->readLine(60s);
    ASSERT_TRUE(call && call->starts_with("called ")) << "the store never reached the server";
    EXPECT_EQ(store->access(), CalendarAccess::unknown);
    store.reset();
    for (const std::string& line : log.messages("app")) EXPECT_EQ(line.find("did not end"), std::string::npos) << line;
}

}  // namespace

#include "Platform/Linux/SysfsPowerSources.h"

#include "IslandCore/Utilities/PowerSupplySupport.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/Log.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <systemd/sd-device.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace {

constexpr const char* kAttributes[] = {"type",        "scope",      "online",      "status",  "energy_now",
                                       "energy_full", "charge_now", "charge_full", "capacity"};

std::string trimmed(std::string text) {
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && isSpace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

}  // namespace

// The kernel event listener: an sd-event loop on its own thread, ended
// through an eventfd.
struct SysfsPowerSources::Monitor {
    sd_event* event = nullptr;
    sd_device_monitor* monitor = nullptr;
    UniqueFd wake;
    std::thread thread;

    ~Monitor() {
        if (wake.valid()) {
            const uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wake.get(), &one, sizeof one);
        }
        if (thread.joinable()) thread.join();
        if (monitor) sd_device_monitor_unref(monitor);
        if (event) sd_event_unref(event);
    }
};

SysfsPowerSources::SysfsPowerSources(std::filesystem::path root, MainQueue& mainQueue)
    : root_(std::move(root)), mainQueue_(mainQueue) {}

SysfsPowerSources::~SysfsPowerSources() {
    alive_.expire();
    monitor_.reset();
}

std::optional<BatteryReading> SysfsPowerSources::read() {
    std::vector<SysfsSupply> supplies;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root_ / "class" / "power_supply", error), end; !error && it != end;
         it.increment(error)) {
        SysfsSupply supply;
        supply.name = it->path().filename().string();
        for (const char* name : kAttributes) {
            std::ifstream file(it->path() / name);
            std::string text;
            if (file && std::getline(file, text, '\0')) supply.attributes[name] = trimmed(std::move(text));
        }
        supplies.push_back(std::move(supply));
    }
    // Folder order is arbitrary: the first battery is the first by name (BAT0 before BAT1).
    std::sort(supplies.begin(), supplies.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return PowerSupplySupport::internalBattery(supplies);
}

bool SysfsPowerSources::watch() {
    if (monitor_) return true;
    auto monitor = std::make_unique<Monitor>();
    monitor->wake = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!monitor->wake.valid() || sd_event_new(&monitor->event) < 0 || sd_device_monitor_new(&monitor->monitor) < 0 ||
        sd_device_monitor_filter_add_match_subsystem_devtype(monitor->monitor, "power_supply", nullptr) < 0 ||
        sd_device_monitor_attach_event(monitor->monitor, monitor->event) < 0) {
        Log::app().info("battery: kernel device events are not available");
        return false;
    }
    struct Target {
        MainQueue* queue;
        Subject<std::monostate> changes;
        AliveToken::Guard alive;
    };
    static_assert(std::is_copy_constructible_v<Target>);
    auto* target = new Target{&mainQueue_, changes_, alive_.guard()};
    auto onDevice = [](sd_device_monitor*, sd_device*, void* userdata) -> int {
        auto* t = static_cast<Target*>(userdata);
        auto changes = t->changes;
        auto alive = t->alive;
        t->queue->post([changes, alive] {
            if (alive) changes.send({});
        });
        return 0;
    };
    if (sd_device_monitor_start(monitor->monitor, onDevice, target) < 0 ||
        sd_event_add_io(
            monitor->event, nullptr, monitor->wake.get(), EPOLLIN,
            [](sd_event_source* source, int, uint32_t, void*) -> int {
                return sd_event_exit(sd_event_source_get_event(source), 0);
            },
            nullptr) < 0) {
        delete target;
        Log::app().info("battery: kernel device events are not available");
        return false;
    }
    sd_event* event = monitor->event;
    monitor->thread = std::thread([event, target] {
        sd_event_loop(event);
        delete target;
    });
    monitor_ = std::move(monitor);
    return true;
}

#include "Platform/Linux/ProcSystemCounters.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A whole small kernel file (they report a size of 0, so read until the end).
std::optional<std::string> readSmall(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > (1u << 20)) break;
    }
    ::close(fd);
    return text;
}

std::string firstLine(std::string text) {
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

std::optional<int64_t> integer(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace

ProcSystemCounters::ProcSystemCounters(fs::path root, fs::path volume)
    : root_(std::move(root)), volume_(std::move(volume)) {}

std::optional<CPUTicks> ProcSystemCounters::cpuTicks() {
    const auto text = readSmall(root_ / "proc/stat");
    return text ? SystemStatsSupport::parseProcStat(*text) : std::nullopt;
}

std::optional<MemoryCounters> ProcSystemCounters::memory() {
    const auto text = readSmall(root_ / "proc/meminfo");
    return text ? SystemStatsSupport::parseMemInfo(*text) : std::nullopt;
}

std::optional<SystemCounters::DiskCapacity> ProcSystemCounters::rootDisk() {
    struct statvfs info {};
    if (::statvfs(volume_.c_str(), &info) != 0) return std::nullopt;
    const auto unit = static_cast<int64_t>(info.f_frsize ? info.f_frsize : info.f_bsize);
    return DiskCapacity{static_cast<int64_t>(info.f_bavail) * unit, static_cast<int64_t>(info.f_blocks) * unit};
}

std::optional<NetworkCounters> ProcSystemCounters::network() {
    const auto text = readSmall(root_ / "proc/net/dev");
    return text ? SystemStatsSupport::parseNetDev(*text) : std::nullopt;
}

std::optional<double> ProcSystemCounters::processorTemperature() {
    std::vector<TemperatureSensor> sensors;
    std::error_code error;
    for (const auto& monitor : fs::directory_iterator(root_ / "sys/class/hwmon", error)) {
        const auto chip = readSmall(monitor.path() / "name");
        if (!chip) continue;
        const std::string name = firstLine(*chip);
        if (name != "coretemp" && name != "k10temp") continue;
        std::error_code inner;
        for (const auto& entry : fs::directory_iterator(monitor.path(), inner)) {
            const std::string file = entry.path().filename().string();
            if (!file.starts_with("temp") || !file.ends_with("_input")) continue;
            const std::string stem = file.substr(0, file.size() - 6);
            const auto input = readSmall(entry.path());
            const auto label = readSmall(monitor.path() / (stem + "_label"));
            const auto milli = input ? integer(firstLine(*input)) : std::nullopt;
            if (!milli) continue;
            sensors.push_back({name, label ? firstLine(*label) : std::string(), static_cast<double>(*milli) / 1000.0});
        }
    }
    return SystemStatsSupport::processorTemperature(sensors);
}

std::optional<double> ProcSystemCounters::gpuBusy() {
    std::error_code error;
    std::vector<fs::path> cards;
    for (const auto& entry : fs::directory_iterator(root_ / "sys/class/drm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("card") && name.find('-') == std::string::npos) cards.push_back(entry.path());
    }
    std::sort(cards.begin(), cards.end());
    for (const fs::path& card : cards) {
        const auto text = readSmall(card / "device/gpu_busy_percent");
        const auto percent = text ? integer(firstLine(*text)) : std::nullopt;
        if (percent && *percent >= 0 && *percent <= 100) return static_cast<double>(*percent) / 100.0;
    }
    return std::nullopt;
}

#include "Platform/Linux/FreedMemoryReturn.h"

#include "Platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBytesPerMB = std::size_t(1) << 20;

}  // namespace

FreedMemoryReturn::Allocator FreedMemoryReturn::glibc() {
    return {[] { return static_cast<std::size_t>(mallinfo2().fordblks); }, [] { malloc_trim(0); }};
}

bool FreedMemoryReturn::Rule::due(std::size_t freeBytes) {
    lowest_ = std::min(lowest_, freeBytes);
    return freeBytes - lowest_ >= threshold_;
}

void FreedMemoryReturn::Rule::trimmed(std::size_t freeBytes) { lowest_ = freeBytes; }

std::size_t FreedMemoryReturn::residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%lu %lu", &size, &resident) == 2;
    std::fclose(file);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? resident * static_cast<std::size_t>(pageSize) : 0;
}

FreedMemoryReturn::FreedMemoryReturn(double interval, std::size_t threshold, Allocator allocator)
    : interval_(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(interval))),
      threshold_(threshold),
      allocator_(std::move(allocator)) {
    try {
        thread_ = std::thread([this] { run(); });
        pthread_setname_np(thread_.native_handle(), "korvid-freemem");
    } catch (const std::exception& error) {
        Log::app().error("Freed memory is not returned to the system: no thread (%{public}s)", error.what());
    }
}

FreedMemoryReturn::~FreedMemoryReturn() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FreedMemoryReturn::run() {
    Rule rule(threshold_);
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        if (rule.due(allocator_.freeBytes())) {
            const std::size_t before = residentBytes();
            const auto start = std::chrono::steady_clock::now();
            allocator_.trim();
            const auto took = std::chrono::steady_clock::now() - start;
            rule.trimmed(allocator_.freeBytes());
            const std::size_t after = residentBytes();
            if (before >= after + threshold_)
                Log::app().info(
                    "Returned %lld MB of freed memory to the system in %lld ms",
                    static_cast<long long>((before - after) / kBytesPerMB),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
        lock.lock();
    }
}

#include "Platform/WriteFailures.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace WriteFailures {

namespace {

struct Failing {
    std::string reason;
    int tries = 0;
    // When it last failed, as a running number.
    std::uint64_t turn = 0;
};

struct Book {
    std::mutex mutex;
    std::map<std::filesystem::path, Failing> files;
    std::uint64_t turn = 0;
};

// Never destroyed: writes may fail on other threads while the process exits.
Book& book() {
    static Book* shared = new Book();
    return *shared;
}

}  // namespace

double retryPause(int failures) {
    double pause = kFirstPause;
    for (int i = 1; i < failures && pause < kLongestPause; ++i) pause *= 2;
    return std::min(pause, kLongestPause);
}

void failed(const std::filesystem::path& written, std::string_view reason) {
    const std::filesystem::path file = AtomicFile::targetOf(written);
    Book& b = book();
    {
        std::lock_guard lock(b.mutex);
        auto found = b.files.find(file);
        if (found == b.files.end()) {
            // Full: the file that failed longest ago makes room (a file written
            // once and never again would never leave).
            if (b.files.size() >= kMostFiles)
                b.files.erase(std::min_element(b.files.begin(), b.files.end(), [](const auto& x, const auto& y) {
                    return x.second.turn < y.second.turn;
                }));
            found = b.files.emplace(file, Failing{}).first;
        }
        Failing& failing = found->second;
        failing.turn = ++b.turn;
        ++failing.tries;
        if (failing.tries > 1 && failing.reason == reason) return;
        failing.reason = std::string(reason);
    }
    Log::app().error("Write %{public}s failed: %{public}s", file.filename().string(), reason);
}

void succeeded(const std::filesystem::path& written) {
    const std::filesystem::path file = AtomicFile::targetOf(written);
    Book& b = book();
    int tries = 0;
    {
        std::lock_guard lock(b.mutex);
        const auto found = b.files.find(file);
        if (found == b.files.end()) return;
        tries = found->second.tries;
        b.files.erase(found);
    }
    Log::app().info("Wrote %{public}s again after %d failed %{public}s", file.filename().string(), tries,
                    tries == 1 ? "try" : "tries");
}

bool isFailing(const std::filesystem::path& file) {
    Book& b = book();
    std::lock_guard lock(b.mutex);
    return b.files.contains(AtomicFile::targetOf(file));
}

}  // namespace WriteFailures

#include "Platform/Linux/InotifyFolderWatcher.h"

#include "Platform/AliveToken.h"
#include "Platform/Linux/UniqueFd.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

using Kind = DownloadFolderEvent::Kind;

struct Watch {
    UniqueFd inotify;
    UniqueFd wake;
    std::thread thread;
    AliveToken alive;

    ~Watch() {
        alive.expire();
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake.get(), &one, sizeof one);
        if (thread.joinable()) thread.join();
    }
};

// How long a read that ends with half a rename waits for the other half.
constexpr int kPartnerWaitMs = 20;

}  // namespace

std::vector<DownloadFolderEvent> InotifyEventDecoder::decode(const char* records, ssize_t length) {
    std::vector<DownloadFolderEvent> events;
    std::map<uint32_t, size_t> movedFrom;  // cookie → index of the provisional "removed"
    // Halves held from the read before come first, in the order they happened.
    for (auto& [cookie, name] : held_) {
        movedFrom[cookie] = events.size();
        events.push_back({Kind::removed, std::move(name), {}});
    }
    held_.clear();
    for (const char* p = records; p < records + length;) {
        inotify_event header;
        std::memcpy(&header, p, sizeof header);
        const std::string name = header.len ? std::string(p + sizeof header) : std::string();
        p += sizeof header + header.len;
        if (name.empty() || (header.mask & IN_ISDIR)) continue;
        if (header.mask & IN_MOVED_FROM) {
            movedFrom[header.cookie] = events.size();
            events.push_back({Kind::removed, name, {}});
        } else if (header.mask & IN_MOVED_TO) {
            if (auto it = movedFrom.find(header.cookie); it != movedFrom.end()) {
                auto& event = events[it->second];
                event.kind = Kind::renamed;
                event.newName = name;
                movedFrom.erase(it);
            } else {
                events.push_back({Kind::appeared, name, {}});
            }
        } else if (header.mask & IN_CREATE) {
            events.push_back({Kind::appeared, name, {}});
        } else if (header.mask & IN_DELETE) {
            events.push_back({Kind::removed, name, {}});
        } else if (header.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
            events.push_back({Kind::modified, name, {}});
        }
    }
    // A trailing run of unpaired "moved from" may have its partners in the next read.
    while (!events.empty() && events.back().kind == Kind::removed) {
        const size_t last = events.size() - 1;
        auto it = std::find_if(movedFrom.begin(), movedFrom.end(), [&](const auto& m) { return m.second == last; });
        if (it == movedFrom.end()) break;
        held_.emplace(it->first, std::move(events.back().name));
        events.pop_back();
    }
    return events;
}

std::vector<DownloadFolderEvent> InotifyEventDecoder::flush() {
    std::vector<DownloadFolderEvent> events;
    for (auto& [cookie, name] : held_) events.push_back({Kind::removed, std::move(name), {}});
    held_.clear();
    return events;
}

std::optional<Cancellable> InotifyFolderWatcher::watch(const std::filesystem::path& folder, Handler onEvents) {
    auto watch = std::make_shared<Watch>();
    watch->inotify = UniqueFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    watch->wake = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!watch->inotify.valid() || !watch->wake.valid()) return std::nullopt;
    constexpr uint32_t kMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR;
    if (inotify_add_watch(watch->inotify.get(), folder.c_str(), kMask) < 0) return std::nullopt;

    auto handler = std::make_shared<Handler>(std::move(onEvents));
    MainQueue* queue = &mainQueue_;
    const int inotifyFd = watch->inotify.get();
    const int wakeFd = watch->wake.get();
    auto alive = watch->alive.guard();
    watch->thread = std::thread([queue, handler, inotifyFd, wakeFd, alive] {
        alignas(inotify_event) char buffer[16 * 1024];
        InotifyEventDecoder decoder;
        while (alive) {
            pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int ready = poll(fds, 2, decoder.holding() ? kPartnerWaitMs : -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents) break;
            std::vector<DownloadFolderEvent> events;
            if (ready == 0) {
                events = decoder.flush();
            } else {
                const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
                if (length <= 0) {
                    if (length < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                    break;
                }
                events = decoder.decode(buffer, length);
            }
            if (events.empty()) continue;
            queue->post([handler, alive, events = std::move(events)] {
                if (alive) (*handler)(events);
            });
        }
    });
    return Cancellable([watch] { watch->alive.expire(); });
}

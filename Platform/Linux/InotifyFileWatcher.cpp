#include "Platform/Linux/InotifyFileWatcher.h"

#include "Platform/MainQueue.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint32_t kMask = IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR;
}  // namespace

InotifyFileWatcher::InotifyFileWatcher(MainQueue& queue, Handler handler)
    : queue_(queue),
      handler_(std::move(handler)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (inotify_.valid() && wake_.valid()) thread_ = std::thread([this] { run(); });
}

InotifyFileWatcher::~InotifyFileWatcher() {
    alive_.expire();
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
}

bool InotifyFileWatcher::watch(const std::filesystem::path& folder) {
    if (!thread_.joinable()) return false;
    std::lock_guard lock(mutex_);
    const int descriptor = ::inotify_add_watch(inotify_.get(), folder.c_str(), kMask);
    if (descriptor < 0) return false;
    folders_[descriptor] = folder;
    return true;
}

void InotifyFileWatcher::run() {
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents) return;
            continue;
        }

        std::vector<Event> events;
        for (;;) {
            const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
            if (length <= 0) break;  // EAGAIN once drained
            std::lock_guard lock(mutex_);
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    events.push_back({{}, false, true});
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    folders_.erase(event->wd);
                    continue;
                }
                const auto folder = folders_.find(event->wd);
                if (folder == folders_.end() || event->len == 0) continue;
                events.push_back({folder->second / std::string(event->name, ::strnlen(event->name, event->len)),
                                  (event->mask & IN_ISDIR) != 0, false});
            }
        }
        if (events.empty()) continue;
        queue_.post([alive = alive_.guard(), handler = handler_, events = std::move(events)] {
            if (alive) handler(events);
        });
    }
}

FileWatcher::Factory InotifyFileWatcher::factory(MainQueue& queue) {
    return [&queue](Handler handler) { return std::make_unique<InotifyFileWatcher>(queue, std::move(handler)); };
}

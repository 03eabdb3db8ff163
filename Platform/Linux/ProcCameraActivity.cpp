#include "Platform/Linux/ProcCameraActivity.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

bool isVideoNode(const std::string& name) { return name.rfind("video", 0) == 0; }

bool allDigits(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

ProcCameraActivity::ProcCameraActivity(Post post, std::filesystem::path procRoot, std::filesystem::path devRoot)
    : post_(std::move(post)), procRoot_(std::move(procRoot)), devRoot_(std::move(devRoot)) {
    inotify_ = UniqueFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (inotify_.get() < 0) return;
    // New nodes (a camera plugged in) and the opens and closes of the nodes there now.
    if (inotify_add_watch(inotify_.get(), devRoot_.c_str(), IN_CREATE) < 0) {
        inotify_.reset();
        return;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(devRoot_, error), end; !error && it != end; it.increment(error))
        if (isVideoNode(it->path().filename().string()))
            inotify_add_watch(inotify_.get(), it->path().c_str(), IN_OPEN | IN_CLOSE);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        inotify_.reset();
        return;
    }
    stopRead_ = UniqueFd(pipeFds[0]);
    stopWrite_ = UniqueFd(pipeFds[1]);
    thread_ = std::thread([this] { watch(); });
}

ProcCameraActivity::~ProcCameraActivity() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(stopWrite_.get(), &byte, 1);
        thread_.join();
    }
    alive_.expire();
}

void ProcCameraActivity::watch() {
    std::array<char, 4096> buffer;
    AliveToken::Guard alive = alive_.guard();
    while (true) {
        pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        bool relevant = false;
        ssize_t length;
        while ((length = ::read(inotify_.get(), buffer.data(), buffer.size())) > 0) {
            for (ssize_t at = 0; at < length;) {
                inotify_event event;
                std::memcpy(&event, buffer.data() + at, sizeof event);
                const std::string name = event.len ? std::string(buffer.data() + at + sizeof event) : std::string();
                if (event.mask & (IN_OPEN | IN_CLOSE)) relevant = true;
                if ((event.mask & IN_CREATE) && isVideoNode(name)) relevant = true;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        if (!relevant) continue;
        dirty_ = true;
        post_([this, alive] {
            if (alive) changed_.send(std::monostate{});
        });
    }
}

bool ProcCameraActivity::inUse() {
    // Without a watch, every question reads the table.
    const bool watching = thread_.joinable();
    if (!watching || dirty_.exchange(false)) {
        cached_ = scan(procRoot_, devRoot_);
        ++scans_;
    }
    return cached_;
}

bool ProcCameraActivity::scan(const std::filesystem::path& procRoot, const std::filesystem::path& devRoot) {
    const std::string prefix = (devRoot / "video").string();
    std::error_code error;
    for (std::filesystem::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        if (!allDigits(it->path().filename().string())) continue;
        std::error_code fdError;
        for (std::filesystem::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            std::array<char, 512> target;
            const ssize_t size = ::readlink(fd->path().c_str(), target.data(), target.size());
            if (size <= 0 || static_cast<size_t>(size) >= target.size()) continue;
            if (std::string(target.data(), static_cast<size_t>(size)).rfind(prefix, 0) == 0) return true;
        }
    }
    return false;
}

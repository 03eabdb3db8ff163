#include "tests/Support/SilentBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

SilentBus::SilentBus(std::filesystem::path socket) : socket_(std::move(socket)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_.string();
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

SilentBus::~SilentBus() { close(); }

std::string SilentBus::address() const { return "unix:path=" + socket_.string(); }

void SilentBus::takePending() {
    if (listener_ < 0) return;
    while (true) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) return;
        connections_.push_back(connection);
    }
}

int SilentBus::connections() {
    takePending();
    return static_cast<int>(connections_.size());
}

int SilentBus::openConnections() {
    takePending();
    int open = 0;
    for (const int connection : connections_) {
        char drained[4096];
        ssize_t got = 0;
        while ((got = ::recv(connection, drained, sizeof drained, 0)) > 0) {
        }
        // Nothing more to read (EAGAIN) while the client holds its end; 0 once it closed it.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open;
    }
    return open;
}

void SilentBus::close() {
    for (const int connection : connections_) ::close(connection);
    connections_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }
}

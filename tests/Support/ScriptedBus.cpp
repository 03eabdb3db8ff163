#include "tests/Support/ScriptedBus.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-id128.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace {

struct Connection {
    ScriptedBus::Answer answer = ScriptedBus::Answer::nothing;
    int number = 0;
    UniqueFd silent;  // a connection that gets nothing
    sd_bus* bus = nullptr;  // one that is answered, owning its descriptor
    ~Connection() {
        if (bus) sd_bus_close_unref(bus);
    }
};

// Every message stops here: what the script does not answer is dropped,
// rather than refused as sd-bus would refuse a call nobody serves.
int onMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const auto* connection = static_cast<const Connection*>(userdata);
    if (connection->answer == ScriptedBus::Answer::hello &&
        sd_bus_message_is_method_call(message, "org.freedesktop.DBus", "Hello") > 0) {
        const std::string name = ":1." + std::to_string(connection->number);
        sd_bus_reply_method_return(message, "s", name.c_str());
    }
    return 1;
}

// Serves `fd` with sd-bus as a bus does; false when sd-bus refuses.
bool answer(Connection& connection, int fd) {
    sd_id128_t id;
    if (sd_id128_randomize(&id) < 0 || sd_bus_new(&connection.bus) < 0) {
        ::close(fd);
        return false;
    }
    if (sd_bus_set_fd(connection.bus, fd, fd) < 0) {
        ::close(fd);
        return false;
    }
    return sd_bus_set_server(connection.bus, 1, id) >= 0 &&
           sd_bus_add_filter(connection.bus, nullptr, onMessage, &connection) >= 0 && sd_bus_start(connection.bus) >= 0;
}

}  // namespace

ScriptedBus::ScriptedBus(std::filesystem::path socket, std::vector<Answer> first, Answer rest)
    : socket_(std::move(socket)), first_(std::move(first)), rest_(rest) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_.string();
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listener_.valid() || !wake_.valid() ||
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 16) != 0)
        return;
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
    }
}

ScriptedBus::~ScriptedBus() { close(); }

std::string ScriptedBus::address() const { return "unix:path=" + socket_.string(); }

void ScriptedBus::close() {
    if (thread_.joinable()) {
        stopping_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
    if (listener_.valid()) {
        listener_.reset();
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }
}

void ScriptedBus::hold(bool held) {
    held_ = held;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

void ScriptedBus::serve() {
    std::vector<std::unique_ptr<Connection>> served;
    while (true) {
        std::vector<pollfd> fds{{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        const bool held = held_.load();
        for (const auto& connection : served) {
            const int events = connection->bus && !held ? sd_bus_get_events(connection->bus) : -1;
            if (events >= 0) fds.push_back({sd_bus_get_fd(connection->bus), static_cast<short>(events), 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &count, sizeof count);
            if (stopping_) return;
        }
        while (true) {
            const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            auto connection = std::make_unique<Connection>();
            const size_t index = static_cast<size_t>(connections_.load());
            connection->answer = index < first_.size() ? first_[index] : rest_;
            connection->number = ++connections_;
            if (connection->answer == Answer::nothing)
                connection->silent.reset(fd);
            else if (!answer(*connection, fd))
                continue;
            served.push_back(std::move(connection));
        }
        for (const auto& connection : served) {
            if (!connection->bus || held_) continue;
            int r = 0;
            while ((r = sd_bus_process(connection->bus, nullptr)) > 0) {
            }
            // The client went: its end is closed.
            if (r < 0) connection->bus = sd_bus_close_unref(connection->bus);
        }
    }
}

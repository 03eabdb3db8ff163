#include "Platform/Linux/MprisNotificationSource.h"

#include "Platform/AliveToken.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/Log.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using nlohmann::json;

constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr uint64_t kCallTimeoutMicroseconds = 2'000'000;  // a hung player never blocks us longer

bool isPlayerName(std::string_view name) { return name.starts_with(kPrefix) && name.size() > std::strlen(kPrefix); }

struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// A basic value of `type` read as T (0 when it cannot be read).
template <typename T>
T basic(sd_bus_message* m, char type) {
    T value{};
    if (sd_bus_message_read_basic(m, type, &value) < 0) return T{};
    return value;
}

// The value at the message's read position (a basic value, a variant, an
// array or a dictionary of string keys) as JSON; null for what JSON cannot
// hold. Consumes the value.
json readValue(sd_bus_message* m) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return nullptr;
    switch (type) {
    case SD_BUS_TYPE_STRING:
    case SD_BUS_TYPE_OBJECT_PATH:
    case SD_BUS_TYPE_SIGNATURE: {
        const char* s = nullptr;
        if (sd_bus_message_read_basic(m, type, &s) < 0 || !s) return nullptr;
        return std::string(s);
    }
    case SD_BUS_TYPE_BOOLEAN: return basic<int>(m, type) != 0;  // read as a C int
    case SD_BUS_TYPE_BYTE: return basic<uint8_t>(m, type);
    case SD_BUS_TYPE_INT16: return basic<int16_t>(m, type);
    case SD_BUS_TYPE_UINT16: return basic<uint16_t>(m, type);
    case SD_BUS_TYPE_INT32: return basic<int32_t>(m, type);
    case SD_BUS_TYPE_UINT32: return basic<uint32_t>(m, type);
    case SD_BUS_TYPE_INT64: return basic<int64_t>(m, type);
    case SD_BUS_TYPE_UINT64: return basic<uint64_t>(m, type);
    case SD_BUS_TYPE_DOUBLE: {
        const double v = basic<double>(m, type);
        return std::isfinite(v) ? json(v) : json(nullptr);
    }
    case SD_BUS_TYPE_VARIANT: {
        if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return nullptr;
        json value = readValue(m);
        sd_bus_message_exit_container(m);
        return value;
    }
    case SD_BUS_TYPE_ARRAY: {
        if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, contents) < 0) return nullptr;
        const std::string_view signature = contents ? contents : "";
        // "{s...}": a dictionary with text keys; its entries' signature is what lies between the braces.
        const bool dictionary = signature.size() > 3 && signature.front() == SD_BUS_TYPE_DICT_ENTRY_BEGIN &&
                                signature[1] == SD_BUS_TYPE_STRING && signature.back() == SD_BUS_TYPE_DICT_ENTRY_END;
        const std::string entry = dictionary ? std::string(signature.substr(1, signature.size() - 2)) : std::string();
        json out = dictionary ? json::object() : json::array();
        for (;;) {
            if (dictionary) {
                const int entered = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, entry.c_str());
                if (entered <= 0) break;
                const char* key = nullptr;
                if (sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &key) < 0 || !key) break;
                out[key] = readValue(m);
                sd_bus_message_exit_container(m);
            } else {
                char elementType = 0;
                if (sd_bus_message_peek_type(m, &elementType, nullptr) <= 0) break;  // the end of the array
                out.push_back(readValue(m));
            }
        }
        sd_bus_message_exit_container(m);
        return out;
    }
    default:  // structures and the like: passed over
        sd_bus_message_skip(m, nullptr);
        return nullptr;
    }
}

std::optional<double> realOf(const json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

// One observation: its own bus connection and thread.
class Watcher : public std::enable_shared_from_this<Watcher> {
public:
    Watcher(MprisNotificationSource::Post post, std::string address, PlayerNotificationSource::Handler handler)
        : post_(std::move(post)), address_(std::move(address)), handler_(std::move(handler)) {}

    ~Watcher() { stop(); }

    bool start() {
        stopFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!stopFd_.valid()) return false;
        thread_ = std::thread([self = shared_from_this()] { self->run(); });
        return true;
    }

    // On the main queue: nothing is delivered after this returns.
    void stop() {
        alive_.expire();
        if (stopFd_.valid()) {
            const uint64_t one = 1;
            [[maybe_unused]] auto n = ::write(stopFd_.get(), &one, sizeof one);
        }
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    }

private:
    struct Player {
        std::string owner;  // the unique connection name
        std::string applicationID;  // DesktopEntry, else from the bus name
    };

    void run();
    bool connect();
    void watchExistingPlayers();
    void onPropertiesChanged(sd_bus_message* m);
    void onNameOwnerChanged(sd_bus_message* m);
    std::optional<json> readState(const std::string& name);
    std::string applicationID(const std::string& name);
    void deliver(const std::string& name, json info);

    static int propertiesChanged(sd_bus_message* m, void* self, sd_bus_error*) {
        static_cast<Watcher*>(self)->onPropertiesChanged(m);
        return 0;
    }
    static int nameOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) {
        static_cast<Watcher*>(self)->onNameOwnerChanged(m);
        return 0;
    }

    MprisNotificationSource::Post post_;
    std::string address_;
    PlayerNotificationSource::Handler handler_;
    AliveToken alive_;
    UniqueFd stopFd_;
    std::thread thread_;

    // The thread's own state.
    sd_bus* bus_ = nullptr;
    std::map<std::string, Player> players_;  // by well-known name
    std::set<std::string> dirty_;  // players whose state is to be read
};

bool Watcher::connect() {
    int r = 0;
    if (address_.empty()) {
        r = sd_bus_open_user(&bus_);
    } else if ((r = sd_bus_new(&bus_)) >= 0 && (r = sd_bus_set_address(bus_, address_.c_str())) >= 0 &&
               (r = sd_bus_set_bus_client(bus_, 1)) >= 0) {
        r = sd_bus_start(bus_);
    }
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus_, kCallTimeoutMicroseconds);
    if (r >= 0)
        r = sd_bus_add_match(bus_, nullptr,
                             "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                             "path='/org/mpris/MediaPlayer2'",
                             &Watcher::propertiesChanged, this);
    if (r >= 0)
        r = sd_bus_add_match(bus_, nullptr,
                             "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                             "member='NameOwnerChanged',arg0namespace='org.mpris.MediaPlayer2'",
                             &Watcher::nameOwnerChanged, this);
    if (r < 0) {
        Log::music().error("Player notifications unavailable: %{public}s", std::strerror(-r));
        return false;
    }
    return true;
}

void Watcher::run() {
    if (!connect()) {
        if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
        return;
    }
    watchExistingPlayers();
    while (!alive_.expired()) {
        int r;
        while ((r = sd_bus_process(bus_, nullptr)) > 0) {
        }
        if (r < 0) {
            Log::music().error("Player notifications stopped: %{public}s", std::strerror(-r));
            break;
        }
        for (auto names = std::exchange(dirty_, {}); const auto& name : names)
            if (auto state = readState(name)) deliver(name, std::move(*state));
        if (!dirty_.empty()) continue;

        const int events = sd_bus_get_events(bus_);
        if (events < 0) break;
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(events), 0}, {stopFd_.get(), POLLIN, 0}};
        uint64_t until = 0;
        int timeout = -1;
        if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const uint64_t nowMicro = uint64_t(now.tv_sec) * 1'000'000 + uint64_t(now.tv_nsec) / 1000;
            timeout =
                until <= nowMicro ? 0 : static_cast<int>(std::min<uint64_t>((until - nowMicro + 999) / 1000, 60'000));
        }
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
    }
    bus_ = sd_bus_flush_close_unref(bus_);
}

void Watcher::watchExistingPlayers() {
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                           nullptr, &reply, "") < 0)
        return;
    Message owned(reply);
    const json names = readValue(reply);
    if (!names.is_array()) return;
    std::vector<std::pair<std::string, json>> paused, playing;
    for (const auto& value : names) {
        if (!value.is_string() || !isPlayerName(value.get_ref<const std::string&>())) continue;
        const std::string name = value.get<std::string>();
        sd_bus_message* ownerReply = nullptr;
        if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetNameOwner", nullptr, &ownerReply, "s", name.c_str()) < 0)
            continue;
        Message ownedOwner(ownerReply);
        const char* owner = nullptr;
        if (sd_bus_message_read(ownerReply, "s", &owner) < 0 || !owner) continue;
        players_[name].owner = owner;
        if (auto state = readState(name)) {
            const bool isPlaying = state->value("Player State", "") == "Playing";
            (isPlaying ? playing : paused).emplace_back(name, std::move(*state));
        }
    }
    for (auto& [name, state] : paused) deliver(name, std::move(state));
    for (auto& [name, state] : playing) deliver(name, std::move(state));
}

void Watcher::onPropertiesChanged(sd_bus_message* m) {
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || !interface) return;
    if (!std::string_view(interface).starts_with(kRootInterface)) return;
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender) return;
    for (const auto& [name, player] : players_)
        if (player.owner == sender) dirty_.insert(name);
}

void Watcher::onNameOwnerChanged(sd_bus_message* m) {
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0 || !name || !isPlayerName(name)) return;
    if (newOwner && *newOwner) {
        players_[name] = Player{newOwner, {}};
        dirty_.insert(name);
        return;
    }
    // The player left.
    dirty_.erase(name);
    deliver(name, json{{"Player State", "Stopped"}});
    players_.erase(name);
}

std::string Watcher::applicationID(const std::string& name) {
    Player& player = players_[name];
    if (player.applicationID.empty()) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        char* entry = nullptr;
        if (sd_bus_get_property_string(bus_, name.c_str(), kObjectPath, kRootInterface, "DesktopEntry", &error,
                                       &entry) >= 0 &&
            entry && *entry)
            player.applicationID = entry;
        else
            player.applicationID = MprisNotificationSource::applicationIDForBusName(name);
        std::free(entry);
        sd_bus_error_free(&error);
    }
    return player.applicationID;
}

std::optional<json> Watcher::readState(const std::string& name) {
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus_, name.c_str(), kObjectPath, "org.freedesktop.DBus.Properties", "GetAll", nullptr,
                           &reply, "s", kPlayerInterface) < 0)
        return std::nullopt;
    Message owned(reply);
    const json properties = readValue(reply);
    if (!properties.is_object()) return std::nullopt;

    json info = json::object();
    if (auto status = properties.find("PlaybackStatus"); status != properties.end() && status->is_string())
        info["Player State"] = *status;
    const json metadata = properties.value("Metadata", json::object());
    if (metadata.is_object()) {
        if (auto title = metadata.find("xesam:title"); title != metadata.end() && title->is_string())
            info["Name"] = *title;
        if (auto album = metadata.find("xesam:album"); album != metadata.end() && album->is_string())
            info["Album"] = *album;
        if (auto artist = metadata.find("xesam:artist"); artist != metadata.end()) {
            std::string joined;
            if (artist->is_string()) joined = artist->get<std::string>();
            if (artist->is_array())
                for (const auto& part : *artist)
                    if (part.is_string()) joined += (joined.empty() ? "" : ", ") + part.get<std::string>();
            info["Artist"] = joined;
        }
        if (auto length = realOf(metadata.value("mpris:length", json()))) info["Total Time"] = *length / 1000;
        if (auto track = metadata.find("mpris:trackid"); track != metadata.end() && track->is_string())
            info["Track ID"] = *track;
    }
    // Position is not announced by PropertiesChanged, so it is asked for.
    std::optional<double> position = realOf(properties.value("Position", json()));
    if (!position) {
        sd_bus_message* positionReply = nullptr;
        if (sd_bus_call_method(bus_, name.c_str(), kObjectPath, "org.freedesktop.DBus.Properties", "Get", nullptr,
                               &positionReply, "ss", kPlayerInterface, "Position") >= 0) {
            Message ownedPosition(positionReply);
            position = realOf(readValue(positionReply));
        }
    }
    if (position) info["Playback Position"] = *position / 1e6;
    return info;
}

void Watcher::deliver(const std::string& name, json info) {
    PlayerNotificationSupport::Source source{name, applicationID(name)};
    post_([alive = alive_.guard(), handler = handler_, source = std::move(source), info = std::move(info)] {
        if (alive) handler(source, info);
    });
}

}  // namespace

MprisNotificationSource::MprisNotificationSource(Post postToMain, std::string busAddress)
    : post_(std::move(postToMain)), address_(std::move(busAddress)) {}

Cancellable MprisNotificationSource::observe(Handler handler) {
    auto watcher = std::make_shared<Watcher>(post_, address_, std::move(handler));
    if (!watcher->start()) {
        Log::music().error("Player notifications unavailable: %{public}s", std::strerror(errno));
        return Cancellable();
    }
    return Cancellable([watcher] { watcher->stop(); });
}

std::string MprisNotificationSource::applicationIDForBusName(const std::string& busName) {
    std::string id = busName.substr(std::min(busName.size(), std::strlen(kPrefix)));
    constexpr std::string_view kInstance = ".instance";
    const auto dot = id.rfind(kInstance);
    if (dot != std::string::npos && dot + kInstance.size() < id.size() &&
        std::all_of(id.begin() + static_cast<std::ptrdiff_t>(dot + kInstance.size()), id.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        id.erase(dot);
    return id;
}

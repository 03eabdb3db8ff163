#include "nowplaying-adapter/mediaremote/MprisBackend.h"

#include "nowplaying-adapter/mediaremote/NotificationCenter.h"
#include "nowplaying-adapter/mediaremote/OwnedInfo.h"
#include "nowplaying-adapter/mediaremote/QueueDelivery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace MR = MediaRemoteNames;

constexpr const char* kPlayerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr int kCallTimeoutMs = 1000;
constexpr std::size_t kMaxArtworkBytes = 8 * 1024 * 1024;

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void appendString(DBusMessageIter* iter, const char* text) {
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a file URL ("file:///a%20b.png", "file://localhost/..."); none for anything else.
std::optional<std::string> filePath(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string_view rest = std::string_view(url).substr(scheme.size());
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

// The bytes of a regular file of at most 8 MiB.
std::optional<std::vector<uint8_t>> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) <= kMaxArtworkBytes) {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        if (!bytes.empty()) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

// The image type from the first bytes; none when unknown.
std::optional<std::string> imageMime(const std::vector<uint8_t>& b) {
    auto starts = [&](std::initializer_list<uint8_t> prefix, std::size_t at = 0) {
        if (b.size() < at + prefix.size()) return false;
        return std::equal(prefix.begin(), prefix.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (starts({0x89, 'P', 'N', 'G'})) return "image/png";
    if (starts({0xFF, 0xD8, 0xFF})) return "image/jpeg";
    if (starts({'G', 'I', 'F', '8'})) return "image/gif";
    if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return "image/webp";
    if (starts({'B', 'M'})) return "image/bmp";
    return std::nullopt;
}

std::string joined(const DBusValue& value) {
    if (value.kind == DBusValue::Kind::string) return value.string;
    std::string out;
    for (const auto& item : value.items) {
        if (item.kind != DBusValue::Kind::string || item.string.empty()) continue;
        if (!out.empty()) out += ", ";
        out += item.string;
    }
    return out;
}

// Info entries from the player's properties.
std::shared_ptr<OwnedInfo> infoFrom(const DBusValue& properties, double sampledAt) {
    auto info = std::make_shared<OwnedInfo>();
    const std::string status =
        properties.get("PlaybackStatus") ? properties.get("PlaybackStatus")->text().value_or("") : "";
    if (const DBusValue* metadata = properties.get("Metadata")) {
        if (auto title = metadata->get("xesam:title") ? metadata->get("xesam:title")->text() : std::nullopt)
            info->addString(MR::kTitle, *title);
        if (const DBusValue* artist = metadata->get("xesam:artist")) info->addString(MR::kArtist, joined(*artist));
        if (auto album = metadata->get("xesam:album") ? metadata->get("xesam:album")->text() : std::nullopt)
            info->addString(MR::kAlbum, *album);
        if (auto length = metadata->get("mpris:length") ? metadata->get("mpris:length")->number() : std::nullopt)
            info->addNumber(MR::kDuration, *length / 1e6);
        if (auto trackId = metadata->get("mpris:trackid") ? metadata->get("mpris:trackid")->text() : std::nullopt)
            info->addString(MR::kContentItemIdentifier, *trackId);
        if (auto artUrl = metadata->get("mpris:artUrl") ? metadata->get("mpris:artUrl")->text() : std::nullopt) {
            if (auto path = filePath(*artUrl)) {
                if (auto bytes = readSmallFile(*path)) {
                    if (auto mime = imageMime(*bytes)) info->addString(MR::kArtworkMIMEType, *mime);
                    info->addData(MR::kArtworkData, std::move(*bytes));
                }
            }
        }
    }
    if (auto position = properties.get("Position") ? properties.get("Position")->number() : std::nullopt) {
        info->addNumber(MR::kElapsedTime, *position / 1e6);
        info->addDate(MR::kTimestamp, sampledAt);
    }
    // The framework's rate is the rate at which time passes now: 0 unless playing.
    if (status == "Paused" || status == "Stopped") {
        info->addNumber(MR::kPlaybackRate, 0);
    } else if (status == "Playing") {
        if (auto rate = properties.get("Rate") ? properties.get("Rate")->number() : std::nullopt)
            info->addNumber(MR::kPlaybackRate, *rate);
    }
    if (const DBusValue* shuffle = properties.get("Shuffle"); shuffle && shuffle->kind == DBusValue::Kind::boolean)
        info->addNumber(MR::kShuffleMode, shuffle->boolean ? MR::kShuffleSongs : MR::kModeOff);
    if (auto loop = properties.get("LoopStatus") ? properties.get("LoopStatus")->text() : std::nullopt) {
        if (*loop == "None") info->addNumber(MR::kRepeatMode, MR::kModeOff);
        if (*loop == "Track") info->addNumber(MR::kRepeatMode, MR::kRepeatOne);
        if (*loop == "Playlist") info->addNumber(MR::kRepeatMode, MR::kRepeatAll);
    }
    return info;
}

DBusConnection* connectSession() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    // A lost bus must not end the host process.
    if (connection) dbus_connection_set_exit_on_disconnect(connection, FALSE);
    return connection;
}

void closeConnection(DBusConnection* connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

}  // namespace

MprisBackend::MprisBackend() {
    dbus_threads_init_default();
    worker_.start();
}

MprisBackend::~MprisBackend() {
    worker_.stop();
    if (connection_) closeConnection(connection_);
}

MprisBackend::Message MprisBackend::call(const std::string& destination, const char* path, const char* interface,
                                         const char* method,
                                         const std::function<void(DBusMessageIter*)>& appendArguments) {
    Message none(nullptr, dbus_message_unref);
    DBusMessage* request = dbus_message_new_method_call(destination.c_str(), path, interface, method);
    if (!request) return none;
    Message requestOwner(request, dbus_message_unref);
    if (appendArguments) {
        DBusMessageIter iter;
        dbus_message_iter_init_append(request, &iter);
        appendArguments(&iter);
    }
    std::lock_guard lock(connectionLock_);
    if (connection_ && !dbus_connection_get_is_connected(connection_)) {
        closeConnection(connection_);
        connection_ = nullptr;
    }
    if (!connection_) connection_ = connectSession();
    if (!connection_) return none;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, request, kCallTimeoutMs, &error);
    dbus_error_free(&error);
    return Message(reply, dbus_message_unref);
}

std::optional<DBusValue> MprisBackend::property(const std::string& player, const char* interface, const char* name) {
    auto reply = call(player, kObjectPath, kPropertiesInterface, "Get", [&](DBusMessageIter* iter) {
        appendString(iter, interface);
        appendString(iter, name);
    });
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply.get(), &iter)) return std::nullopt;
    return DBusValue::read(&iter);
}

std::optional<DBusValue> MprisBackend::allProperties(const std::string& player, const char* interface) {
    auto reply = call(player, kObjectPath, kPropertiesInterface, "GetAll",
                      [&](DBusMessageIter* iter) { appendString(iter, interface); });
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply.get(), &iter)) return std::nullopt;
    DBusValue value = DBusValue::read(&iter);
    if (value.kind != DBusValue::Kind::dict) return std::nullopt;
    return value;
}

bool MprisBackend::setProperty(const std::string& player, const char* name,
                               const std::function<void(DBusMessageIter*)>& appendVariant) {
    return call(player, kObjectPath, kPropertiesInterface, "Set", [&](DBusMessageIter* iter) {
               appendString(iter, kPlayerInterface);
               appendString(iter, name);
               appendVariant(iter);
           }) != nullptr;
}

std::optional<std::string> MprisBackend::currentPlayer() {
    auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply.get(), &iter)) return std::nullopt;
    std::vector<std::string> players;
    for (const auto& name : DBusValue::read(&iter).items)
        if (name.string.rfind(kPlayerPrefix, 0) == 0) players.push_back(name.string);
    if (players.empty()) return std::nullopt;
    std::sort(players.begin(), players.end());

    std::optional<std::string> playing;
    std::optional<std::string> paused;
    for (const auto& player : players) {
        auto status = property(player, kPlayerInterface, "PlaybackStatus");
        const std::string text = status ? status->text().value_or("") : "";
        if (text == "Playing") {
            playing = player;
            break;
        }
        if (text == "Paused" && !paused) paused = player;
    }
    std::lock_guard lock(playerLock_);
    if (playing) return lastPlayer_ = *playing;
    if (std::find(players.begin(), players.end(), lastPlayer_) != players.end()) return lastPlayer_;
    return lastPlayer_ = paused.value_or(players.front());
}

void MprisBackend::nowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) {
    worker_.async([this, queue, handler, context] {
        std::shared_ptr<OwnedInfo> info;
        if (auto player = currentPlayer()) {
            if (auto properties = allProperties(*player, kPlayerInterface))
                info = infoFrom(*properties, secondsSince1970());
        }
        QueueDelivery::async(queue, [info, handler, context] { handler(context, info ? info->info() : nullptr); });
    });
}

void MprisBackend::isPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) {
    worker_.async([this, queue, handler, context] {
        bool playing = false;
        if (auto player = currentPlayer()) {
            auto status = property(*player, kPlayerInterface, "PlaybackStatus");
            playing = status && status->text() == "Playing";
        }
        QueueDelivery::async(queue, [playing, handler, context] { handler(context, playing ? 1 : 0); });
    });
}

void MprisBackend::processIdentifier(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) {
    worker_.async([this, queue, handler, context] {
        int32_t pid = 0;
        if (auto player = currentPlayer()) {
            auto reply =
                call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetConnectionUnixProcessID", [&](DBusMessageIter* iter) { appendString(iter, player->c_str()); });
            DBusMessageIter iter;
            if (reply && dbus_message_iter_init(reply.get(), &iter)) {
                auto value = DBusValue::read(&iter);
                if (value.kind == DBusValue::Kind::integer && value.integer > 0 &&
                    value.integer <= std::numeric_limits<int32_t>::max())
                    pid = static_cast<int32_t>(value.integer);
            }
        }
        QueueDelivery::async(queue, [pid, handler, context] { handler(context, pid); });
    });
}

void MprisBackend::client(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) {
    worker_.async([this, queue, handler, context] {
        std::shared_ptr<KorvidMRClient> client;
        if (auto player = currentPlayer()) {
            client = std::make_shared<KorvidMRClient>();
            // The desktop entry names the application as its bundle identifier does.
            if (auto entry = property(*player, kRootInterface, "DesktopEntry");
                entry && entry->text() && !entry->string.empty())
                client->bundleId = entry->string;
        }
        QueueDelivery::async(queue, [client, handler, context] { handler(context, client.get()); });
    });
}

bool MprisBackend::sendCommand(int32_t command) {
    auto player = currentPlayer();
    if (!player) return false;
    auto invoke = [&](const char* method) { return call(*player, kObjectPath, kPlayerInterface, method) != nullptr; };
    switch (command) {
    case MR::kCommandPlay: return invoke("Play");
    case MR::kCommandPause: return invoke("Pause");
    case MR::kCommandTogglePlayPause: return invoke("PlayPause");
    case MR::kCommandNextTrack: return invoke("Next");
    case MR::kCommandPreviousTrack: return invoke("Previous");
    case MR::kCommandAdvanceShuffleMode: {
        auto shuffle = property(*player, kPlayerInterface, "Shuffle");
        if (!shuffle || shuffle->kind != DBusValue::Kind::boolean) return false;
        const dbus_bool_t next = shuffle->boolean ? FALSE : TRUE;
        return setProperty(*player, "Shuffle", [&](DBusMessageIter* iter) {
            DBusMessageIter variant;
            dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &next);
            dbus_message_iter_close_container(iter, &variant);
        });
    }
    case MR::kCommandAdvanceRepeatMode: {
        auto loop = property(*player, kPlayerInterface, "LoopStatus");
        if (!loop || !loop->text()) return false;
        const char* next = loop->string == "None" ? "Playlist" : loop->string == "Playlist" ? "Track" : "None";
        return setProperty(*player, "LoopStatus", [&](DBusMessageIter* iter) {
            DBusMessageIter variant;
            dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
            appendString(&variant, next);
            dbus_message_iter_close_container(iter, &variant);
        });
    }
    default: return false;  // "like" and anything else: MPRIS has no such call
    }
}

void MprisBackend::setElapsedTime(double seconds) {
    // Microseconds as a 64-bit integer: only finite, non-negative values that fit.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 9.0e12) return;
    const int64_t target = static_cast<int64_t>(std::llround(seconds * 1e6));
    auto player = currentPlayer();
    if (!player) return;
    auto metadata = property(*player, kPlayerInterface, "Metadata");
    const DBusValue* trackId = metadata ? metadata->get("mpris:trackid") : nullptr;
    if (trackId && trackId->text() && dbus_validate_path(trackId->string.c_str(), nullptr)) {
        call(*player, kObjectPath, kPlayerInterface, "SetPosition", [&](DBusMessageIter* iter) {
            const char* path = trackId->string.c_str();
            dbus_message_iter_append_basic(iter, DBUS_TYPE_OBJECT_PATH, &path);
            dbus_message_iter_append_basic(iter, DBUS_TYPE_INT64, &target);
        });
        return;
    }
    // Without a track identifier: a relative seek from where the player is now.
    auto position = property(*player, kPlayerInterface, "Position");
    if (!position || position->kind != DBusValue::Kind::integer) return;
    const int64_t offset = target - position->integer;
    call(*player, kObjectPath, kPlayerInterface, "Seek",
         [&](DBusMessageIter* iter) { dbus_message_iter_append_basic(iter, DBUS_TYPE_INT64, &offset); });
}

void MprisBackend::startNotifications(NotificationCenter& center) {
    std::thread([&center] {
        DBusConnection* connection = connectSession();
        if (!connection) return;
        const char* rules[] = {
            "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/mpris/"
            "MediaPlayer2'",
            "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked',path='/org/mpris/MediaPlayer2'",
            "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
            "arg0namespace='org.mpris.MediaPlayer2'",
        };
        for (const char* rule : rules) dbus_bus_add_match(connection, rule, nullptr);
        dbus_connection_flush(connection);
        // Sleeps until the bus has something (no timeout: nothing here is due
        // at any time); it answers false once the bus has gone away.
        while (dbus_connection_read_write(connection, -1)) {
            while (DBusMessage* message = dbus_connection_pop_message(connection)) {
                if (dbus_message_is_signal(message, kPropertiesInterface, "PropertiesChanged")) {
                    DBusMessageIter iter;
                    if (dbus_message_iter_init(message, &iter)) {
                        const DBusValue interface = DBusValue::read(&iter);
                        if (interface.string == kPlayerInterface) {
                            bool statusChanged = false;
                            if (dbus_message_iter_next(&iter)) {
                                const DBusValue changed = DBusValue::read(&iter);
                                statusChanged = changed.get("PlaybackStatus") != nullptr;
                            }
                            center.post(MR::kInfoDidChange);
                            if (statusChanged) center.post(MR::kIsPlayingDidChange);
                        }
                    }
                } else if (dbus_message_is_signal(message, kPlayerInterface, "Seeked")) {
                    center.post(MR::kInfoDidChange);
                } else if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
                    center.post(MR::kApplicationDidChange);
                }
                dbus_message_unref(message);
            }
        }
        closeConnection(connection);
    }).detach();
}

#pragma once

// The desktop's media players (org.mpris.MediaPlayer2.* on the session bus)
// as the media framework. The player reported is the first one playing, else
// the one reported before if it is still there, else the first paused one,
// else the first one (names in sorted order).
//
// What MPRIS has no counterpart for is left out: no unique identifier, no
// parent application, no "like"; artwork only from local files.

#include "nowplaying-adapter/common/SerialQueue.h"
#include "nowplaying-adapter/mediaremote/DBusValue.h"
#include "nowplaying-adapter/mediaremote/MediaRemoteBackend.h"

#include <dbus/dbus.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MprisBackend : public MediaRemoteBackend {
public:
    MprisBackend();
    ~MprisBackend() override;

    void nowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) override;
    void isPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) override;
    void processIdentifier(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) override;
    void client(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) override;
    void startNotifications(NotificationCenter& center) override;
    bool sendCommand(int32_t command) override;
    void setElapsedTime(double seconds) override;

private:
    using Message = std::unique_ptr<DBusMessage, void (*)(DBusMessage*)>;

    // Calls a method and returns its reply, or none on any failure. Takes the
    // connection lock.
    Message call(const std::string& destination, const char* path, const char* interface, const char* method,
                 const std::function<void(DBusMessageIter*)>& appendArguments = {});
    std::optional<DBusValue> property(const std::string& player, const char* interface, const char* name);
    std::optional<DBusValue> allProperties(const std::string& player, const char* interface);
    bool setProperty(const std::string& player, const char* name,
                     const std::function<void(DBusMessageIter*)>& appendVariant);
    std::optional<std::string> currentPlayer();

    std::mutex connectionLock_;
    DBusConnection* connection_ = nullptr;  // connected on first use, again after a loss
    std::mutex playerLock_;
    std::string lastPlayer_;  // guarded by playerLock_
    SerialQueue worker_;  // queries run here, so the caller never blocks on the bus
};

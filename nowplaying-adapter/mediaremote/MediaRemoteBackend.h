#pragma once

// What stands behind the exported framework functions: a scripted fake for
// tests or the desktop's media players over MPRIS.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <cstdint>
#include <optional>
#include <string>

class NotificationCenter;

// The client object handed to a client handler.
struct KorvidMRClient {
    std::optional<std::string> bundleId;
    std::optional<std::string> parentBundleId;
};

class MediaRemoteBackend {
public:
    virtual ~MediaRemoteBackend() = default;

    // Each query answers later, by running its handler on `queue`.
    virtual void nowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) = 0;
    virtual void isPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) = 0;
    virtual void processIdentifier(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) = 0;
    virtual void client(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) = 0;

    // From now on, changes are posted to `center`.
    virtual void startNotifications(NotificationCenter& center) = 0;

    virtual bool sendCommand(int32_t command) = 0;
    virtual void setElapsedTime(double seconds) = 0;
};

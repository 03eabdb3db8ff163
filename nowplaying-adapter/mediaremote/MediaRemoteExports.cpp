// libKorvidMediaRemote: the media framework that libKorvidNowPlaying opens at
// run time. Its exported names are the ones the adapter looks up. The
// backend is a scripted fake when KORVID_MEDIAREMOTE_SCENARIO names a
// scenario file, and the desktop's MPRIS players otherwise.

#include "nowplaying-adapter/mediaremote/FakeBackend.h"
#include "nowplaying-adapter/mediaremote/MprisBackend.h"
#include "nowplaying-adapter/mediaremote/NotificationCenter.h"

#include <cstdlib>
#include <memory>

#define KORVID_MR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

MediaRemoteBackend& backend() {
    // Created on first use and kept for the life of the process: answers and
    // notifications may still arrive on other threads while it exits.
    static MediaRemoteBackend* shared = []() -> MediaRemoteBackend* {
        if (const char* scenario = std::getenv("KORVID_MEDIAREMOTE_SCENARIO"); scenario && *scenario)
            return new FakeBackend(scenario);
        return new MprisBackend;
    }();
    return *shared;
}

NotificationCenter& notificationCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

}  // namespace

KORVID_MR_EXPORT void MRMediaRemoteGetNowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) {
    if (handler) backend().nowPlayingInfo(queue, handler, context);
}

KORVID_MR_EXPORT void MRMediaRemoteGetNowPlayingApplicationIsPlaying(KorvidMRQueue* queue,
                                                                     KorvidMRIsPlayingHandler handler, void* context) {
    if (handler) backend().isPlaying(queue, handler, context);
}

KORVID_MR_EXPORT void MRMediaRemoteGetNowPlayingApplicationPID(KorvidMRQueue* queue, KorvidMRPIDHandler handler,
                                                               void* context) {
    if (handler) backend().processIdentifier(queue, handler, context);
}

KORVID_MR_EXPORT void MRMediaRemoteGetNowPlayingClient(KorvidMRQueue* queue, KorvidMRClientHandler handler,
                                                       void* context) {
    if (handler) backend().client(queue, handler, context);
}

KORVID_MR_EXPORT const char* MRNowPlayingClientGetBundleIdentifier(const KorvidMRClient* client) {
    return client && client->bundleId ? client->bundleId->c_str() : nullptr;
}

KORVID_MR_EXPORT const char* MRNowPlayingClientGetParentAppBundleIdentifier(const KorvidMRClient* client) {
    return client && client->parentBundleId ? client->parentBundleId->c_str() : nullptr;
}

KORVID_MR_EXPORT void MRMediaRemoteRegisterForNowPlayingNotifications(KorvidMRQueue* queue) {
    notificationCenter().setDeliveryQueue(queue);
    static bool started = [] {
        backend().startNotifications(notificationCenter());
        return true;
    }();
    (void)started;
}

KORVID_MR_EXPORT uint8_t MRMediaRemoteSendCommand(int32_t command, const void* /*options*/) {
    return backend().sendCommand(command) ? 1 : 0;
}

KORVID_MR_EXPORT void MRMediaRemoteSetElapsedTime(double seconds) { backend().setElapsedTime(seconds); }

KORVID_MR_EXPORT void KorvidMRAddNotificationObserver(const char* name, KorvidMRObserver observer, void* context) {
    notificationCenter().addObserver(name, observer, context);
}

#include "nowplaying-adapter/adapter/MediaRemoteFunctions.h"

#include <cstdlib>
#include <dlfcn.h>

namespace {

template <typename F>
void lookUp(void* handle, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(handle, name));
}

}  // namespace

std::string MediaRemoteFunctions::frameworkPath() {
    if (const char* path = std::getenv(kPathVariable); path && *path) return path;
    Dl_info info{};
    static const int anchor = 0;
    std::string folder = ".";
    if (::dladdr(&anchor, &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos) folder = self.substr(0, slash == 0 ? 1 : slash);
    }
    return folder + "/" + kDefaultFileName;
}

std::optional<MediaRemoteFunctions> MediaRemoteFunctions::bind(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    namespace N = MediaRemoteNames;
    MediaRemoteFunctions f;
    lookUp(handle, N::kGetNowPlayingInfo, f.getNowPlayingInfo);
    lookUp(handle, N::kGetIsPlaying, f.getIsPlaying);
    lookUp(handle, N::kGetPID, f.getPID);
    lookUp(handle, N::kGetClient, f.getClient);
    lookUp(handle, N::kClientBundleIdentifier, f.clientBundleIdentifier);
    lookUp(handle, N::kClientParentBundleIdentifier, f.clientParentBundleIdentifier);
    lookUp(handle, N::kRegisterForNotifications, f.registerForNotifications);
    lookUp(handle, N::kSendCommand, f.sendCommand);
    lookUp(handle, N::kSetElapsedTime, f.setElapsedTime);
    lookUp(handle, N::kAddNotificationObserver, f.addNotificationObserver);
    if (!f.usable()) {
        ::dlclose(handle);
        return std::nullopt;
    }
    return f;
}

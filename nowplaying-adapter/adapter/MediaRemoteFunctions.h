#pragma once

// The framework's functions as bound at run time; an absent one is null.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <optional>
#include <string>

struct MediaRemoteFunctions {
    MRMediaRemoteGetNowPlayingInfoFunction getNowPlayingInfo = nullptr;
    MRMediaRemoteGetNowPlayingApplicationIsPlayingFunction getIsPlaying = nullptr;
    MRMediaRemoteGetNowPlayingApplicationPIDFunction getPID = nullptr;
    MRMediaRemoteGetNowPlayingClientFunction getClient = nullptr;
    MRNowPlayingClientGetBundleIdentifierFunction clientBundleIdentifier = nullptr;
    MRNowPlayingClientGetParentAppBundleIdentifierFunction clientParentBundleIdentifier = nullptr;
    MRMediaRemoteRegisterForNowPlayingNotificationsFunction registerForNotifications = nullptr;
    MRMediaRemoteSendCommandFunction sendCommand = nullptr;
    MRMediaRemoteSetElapsedTimeFunction setElapsedTime = nullptr;
    KorvidMRAddNotificationObserverFunction addNotificationObserver = nullptr;

    // The info and is-playing queries are required; everything else is optional.
    bool usable() const { return getNowPlayingInfo && getIsPlaying; }

    // Environment variable naming the framework library.
    static constexpr const char* kPathVariable = "KORVID_MEDIAREMOTE_PATH";
    static constexpr const char* kDefaultFileName = "libKorvidMediaRemote.so";

    // The framework at $KORVID_MEDIAREMOTE_PATH, else libKorvidMediaRemote.so
    // in the folder of this library.
    static std::string frameworkPath();

    // Opens the framework with immediate binding and looks every name up;
    // none when it cannot be opened or a required function is missing. The
    // framework stays loaded for the life of the process.
    static std::optional<MediaRemoteFunctions> bind(const std::string& path);
};

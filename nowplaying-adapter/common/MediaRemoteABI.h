#pragma once

// The C interface between libKorvidNowPlaying and the media framework it
// opens at run time (libKorvidMediaRemote.so). The adapter binds every
// function below by name with dlsym, so the names are part of the interface.
//
// Answers are asynchronous: a query takes the queue on which its handler must
// run, the handler and an opaque context that is passed back unchanged. Every
// pointer handed to a handler (the info, its strings and bytes, the client)
// is valid only while that handler runs; a caller that needs them later
// copies them.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A queue of the caller's: the framework runs work on it by calling
// dispatch(owner, work, context). It may be called from any thread.
typedef struct KorvidMRQueue {
    void (*dispatch)(void* owner, void (*work)(void* context), void* context);
    void* owner;
} KorvidMRQueue;

typedef enum KorvidMRValueKind {
    KorvidMRValueNumber = 0,  // number
    KorvidMRValueString = 1,  // text (UTF-8, length in bytes)
    KorvidMRValueDate = 2,  // number: seconds since 1970
    KorvidMRValueData = 3,  // bytes / length
    KorvidMRValueOther = 4  // a value of a kind the adapter does not read
} KorvidMRValueKind;

typedef struct KorvidMRInfoEntry {
    const char* key;
    int32_t kind;  // KorvidMRValueKind
    double number;
    const char* text;
    const uint8_t* bytes;
    size_t length;
} KorvidMRInfoEntry;

typedef struct KorvidMRInfo {
    const KorvidMRInfoEntry* entries;
    size_t count;
} KorvidMRInfo;

typedef struct KorvidMRClient KorvidMRClient;

typedef void (*KorvidMRInfoHandler)(void* context, const KorvidMRInfo* info);  // info may be null: nothing playing
typedef void (*KorvidMRIsPlayingHandler)(void* context, uint8_t playing);
typedef void (*KorvidMRPIDHandler)(void* context, int32_t pid);
typedef void (*KorvidMRClientHandler)(void* context, const KorvidMRClient* client);  // client may be null
typedef void (*KorvidMRObserver)(void* context, const char* name);

// The functions, as the adapter calls them.
typedef void (*MRMediaRemoteGetNowPlayingInfoFunction)(KorvidMRQueue*, KorvidMRInfoHandler, void*);
typedef void (*MRMediaRemoteGetNowPlayingApplicationIsPlayingFunction)(KorvidMRQueue*, KorvidMRIsPlayingHandler, void*);
typedef void (*MRMediaRemoteGetNowPlayingApplicationPIDFunction)(KorvidMRQueue*, KorvidMRPIDHandler, void*);
typedef void (*MRMediaRemoteGetNowPlayingClientFunction)(KorvidMRQueue*, KorvidMRClientHandler, void*);
typedef const char* (*MRNowPlayingClientGetBundleIdentifierFunction)(const KorvidMRClient*);
typedef const char* (*MRNowPlayingClientGetParentAppBundleIdentifierFunction)(const KorvidMRClient*);
typedef void (*MRMediaRemoteRegisterForNowPlayingNotificationsFunction)(KorvidMRQueue*);
typedef uint8_t (*MRMediaRemoteSendCommandFunction)(int32_t command, const void* options);
typedef void (*MRMediaRemoteSetElapsedTimeFunction)(double seconds);
// The process-wide notification centre: observers run on the thread that
// posts (the queue given at registration). Observers are never removed.
typedef void (*KorvidMRAddNotificationObserverFunction)(const char* name, KorvidMRObserver observer, void* context);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace MediaRemoteNames {
inline constexpr const char* kGetNowPlayingInfo = "MRMediaRemoteGetNowPlayingInfo";
inline constexpr const char* kGetIsPlaying = "MRMediaRemoteGetNowPlayingApplicationIsPlaying";
inline constexpr const char* kGetPID = "MRMediaRemoteGetNowPlayingApplicationPID";
inline constexpr const char* kGetClient = "MRMediaRemoteGetNowPlayingClient";
inline constexpr const char* kClientBundleIdentifier = "MRNowPlayingClientGetBundleIdentifier";
inline constexpr const char* kClientParentBundleIdentifier = "MRNowPlayingClientGetParentAppBundleIdentifier";
inline constexpr const char* kRegisterForNotifications = "MRMediaRemoteRegisterForNowPlayingNotifications";
inline constexpr const char* kSendCommand = "MRMediaRemoteSendCommand";
inline constexpr const char* kSetElapsedTime = "MRMediaRemoteSetElapsedTime";
inline constexpr const char* kAddNotificationObserver = "KorvidMRAddNotificationObserver";

inline constexpr const char* kInfoDidChange = "kMRMediaRemoteNowPlayingInfoDidChangeNotification";
inline constexpr const char* kIsPlayingDidChange = "kMRMediaRemoteNowPlayingApplicationIsPlayingDidChangeNotification";
inline constexpr const char* kApplicationDidChange = "kMRMediaRemoteNowPlayingApplicationDidChangeNotification";
inline constexpr const char* kClientStateDidChange = "kMRMediaRemoteNowPlayingApplicationClientStateDidChange";

inline constexpr const char* kTitle = "kMRMediaRemoteNowPlayingInfoTitle";
inline constexpr const char* kArtist = "kMRMediaRemoteNowPlayingInfoArtist";
inline constexpr const char* kAlbum = "kMRMediaRemoteNowPlayingInfoAlbum";
inline constexpr const char* kDuration = "kMRMediaRemoteNowPlayingInfoDuration";
inline constexpr const char* kElapsedTime = "kMRMediaRemoteNowPlayingInfoElapsedTime";
inline constexpr const char* kPlaybackRate = "kMRMediaRemoteNowPlayingInfoPlaybackRate";
inline constexpr const char* kTimestamp = "kMRMediaRemoteNowPlayingInfoTimestamp";
inline constexpr const char* kShuffleMode = "kMRMediaRemoteNowPlayingInfoShuffleMode";
inline constexpr const char* kRepeatMode = "kMRMediaRemoteNowPlayingInfoRepeatMode";
inline constexpr const char* kContentItemIdentifier = "kMRMediaRemoteNowPlayingInfoContentItemIdentifier";
inline constexpr const char* kUniqueIdentifier = "kMRMediaRemoteNowPlayingInfoUniqueIdentifier";
inline constexpr const char* kArtworkData = "kMRMediaRemoteNowPlayingInfoArtworkData";
inline constexpr const char* kArtworkMIMEType = "kMRMediaRemoteNowPlayingInfoArtworkMIMEType";

// Command numbers of MRMediaRemoteSendCommand.
inline constexpr int32_t kCommandPlay = 0;
inline constexpr int32_t kCommandPause = 1;
inline constexpr int32_t kCommandTogglePlayPause = 2;
inline constexpr int32_t kCommandNextTrack = 4;
inline constexpr int32_t kCommandPreviousTrack = 5;
inline constexpr int32_t kCommandAdvanceShuffleMode = 6;
inline constexpr int32_t kCommandAdvanceRepeatMode = 7;
inline constexpr int32_t kCommandLikeTrack = 106;

// Shuffle and repeat mode numbers of the info entries.
inline constexpr int32_t kModeOff = 1;
inline constexpr int32_t kShuffleAlbums = 2;
inline constexpr int32_t kShuffleSongs = 3;
inline constexpr int32_t kRepeatOne = 2;
inline constexpr int32_t kRepeatAll = 3;
}  // namespace MediaRemoteNames
#endif

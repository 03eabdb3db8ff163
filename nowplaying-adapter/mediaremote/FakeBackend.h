#pragma once

// A scripted media session for tests, read from a JSON scenario file:
//
//   {
//     "info": {"kMRMediaRemoteNowPlayingInfoTitle": "Song", ...} or null,
//     "playing": true, "pid": 4242,
//     "client": {"bundleId": "org.example.player", "parentBundleId": "..."} or null,
//     "commandResult": true,              // what MRMediaRemoteSendCommand returns
//     "silent": ["pid"],                  // queries that never answer: info, playing, pid, client
//     "delayMs": {"info": 100},           // queries that answer late
//     "log": "/path/calls.log",           // appends "command N" and "elapsed S" lines
//     "timeline": [{"afterMs": 300, "set": {...}, "post": ["name", ...], "intervalMs": 10}]
//   }
//
// Info values: a string, a number, {"date": seconds since 1970},
// {"base64": "..."} or {"bytes": count, "fill": byte} for data, {"other": true}.
// Timeline steps count from the registration for notifications; "set"
// replaces the named top-level fields, then the names in "post" are posted
// one after the other, "intervalMs" apart.

#include "nowplaying-adapter/mediaremote/MediaRemoteBackend.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

class FakeBackend : public MediaRemoteBackend {
public:
    explicit FakeBackend(const std::string& scenarioPath);

    void nowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) override;
    void isPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) override;
    void processIdentifier(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) override;
    void client(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) override;
    void startNotifications(NotificationCenter& center) override;
    bool sendCommand(int32_t command) override;
    void setElapsedTime(double seconds) override;

private:
    // Runs `answer` on the queue, after the query's delay; never when it is silent.
    void answer(const std::string& query, KorvidMRQueue* queue, std::function<void()> answer);
    void log(const std::string& line);

    std::mutex mutex_;
    nlohmann::json scenario_;
};

#pragma once

// An in-process media framework for the adapter's tests: scripted answers,
// answers held back until the test releases them, and a record of commands.
// One instance at a time is installed; its functions reach it through a
// global pointer, as C function pointers carry no state.

#include "nowplaying-adapter/adapter/MediaRemoteFunctions.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct KorvidMRClient {
    const char* bundleId;
    const char* parentBundleId;
};

class FakeFramework {
public:
    FakeFramework();
    ~FakeFramework();

    MediaRemoteFunctions functions() const;

    // Info entries; `hasInfo` false answers none (nothing playing).
    void setString(const std::string& key, const std::string& value);
    void setNumber(const std::string& key, double value);
    bool hasInfo = true;
    bool playing = true;
    int32_t pid = 4242;
    std::optional<KorvidMRClient> client = KorvidMRClient{"org.example.player", "org.example.suite"};
    bool commandResult = true;

    // Queries ("info", "playing", "pid", "client") whose answers wait for release().
    std::set<std::string> held;
    // Delivers the held answers now.
    void release();

    std::vector<int32_t> commands();
    std::vector<double> elapsedTimes();

private:
    static FakeFramework* installed;
    void answer(const std::string& query, KorvidMRQueue* queue, std::function<void()> work);

    static void getInfo(KorvidMRQueue*, KorvidMRInfoHandler, void*);
    static void getIsPlaying(KorvidMRQueue*, KorvidMRIsPlayingHandler, void*);
    static void getPID(KorvidMRQueue*, KorvidMRPIDHandler, void*);
    static void getClient(KorvidMRQueue*, KorvidMRClientHandler, void*);
    static const char* bundleIdentifier(const KorvidMRClient*);
    static const char* parentBundleIdentifier(const KorvidMRClient*);
    static uint8_t sendCommand(int32_t, const void*);
    static void setElapsedTime(double);

    std::deque<std::string> texts_;
    std::vector<KorvidMRInfoEntry> entries_;
    std::mutex mutex_;
    std::vector<std::pair<KorvidMRQueue*, std::function<void()>>> heldAnswers_;
    std::vector<int32_t> commands_;
    std::vector<double> elapsed_;
};

// libKorvidNowPlaying: its one exported function turns the calling process
// into the now-playing adapter. It never returns.

#include "nowplaying-adapter/adapter/LineWriter.h"
#include "nowplaying-adapter/adapter/MediaRemoteFunctions.h"
#include "nowplaying-adapter/adapter/NowPlayingAdapter.h"
#include "nowplaying-adapter/common/SerialQueue.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

extern "C" __attribute__((visibility("default"), noreturn)) void korvid_np_main(void) {
    // Both live until the process ends; exit paths never return here.
    auto* writer = new LineWriter(LineWriter::descriptorSink(STDOUT_FILENO));

    auto functions = MediaRemoteFunctions::bind(MediaRemoteFunctions::frameworkPath());
    if (!functions) {
        JsonLine line;
        line.add("v", int64_t{1}).add("type", "error").add("message", "MediaRemote unavailable");
        writer->writeLine(line);
        writer->exitProcess(2);
    }

    auto* adapter = new NowPlayingAdapter(*functions, *writer);
    const char* mode = std::getenv("KORVID_NP_MODE");
    const std::string_view modeName = mode ? mode : "snapshot";
    if (modeName == "command") adapter->runCommandMode(std::getenv("KORVID_NP_ARG"));
    if (modeName == "watch") {
        auto* mainQueue = new SerialQueue;
        adapter->runWatch(*mainQueue, STDIN_FILENO);
    }
    adapter->runSnapshot();
}

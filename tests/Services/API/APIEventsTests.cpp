#include "tests/Services/API/APITestBench.h"

#include "IslandCore/API/APIEventSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace APITesting;

struct EventBench : Bench {
    EventBench() { server->start(); }
    HTTPListener::ConnectionID open(const std::string& token) {
        const auto id = listener.connect();
        listener.send(id, request("GET", "/v1/events", "", token));
        queue.runDue();
        return id;
    }
    std::string& received(HTTPListener::ConnectionID id) { return listener.connections[id].written; }
};

NowPlayingSnapshot song(const std::string& title, bool playing) {
    NowPlayingSnapshot s;
    s.title = title;
    s.artist = "Band";
    s.isPlaying = playing;
    return s;
}

TEST(APIEvents, StreamsOpenWithTheirHeadAndAreLimitedPerClient) {
    EventBench bench;
    const std::string a = bench.allow(R"(["events"])", "A");
    const std::string b = bench.allow(R"(["events","nowplaying"])", "B");
    std::vector<HTTPListener::ConnectionID> streams;
    for (int i = 0; i < 4; ++i) streams.push_back(bench.open(a));
    EXPECT_EQ(bench.received(streams[0]), APIEventSupport::streamHead);
    const auto fifth = bench.open(a);
    EXPECT_EQ(parseResponse(bench.received(fifth)).message(), "An app can hold 4 event streams");
    EXPECT_EQ(parseResponse(bench.received(fifth)).status, 429);
    EXPECT_EQ(bench.received(bench.open(b)), APIEventSupport::streamHead);

    bench.listener.hangUp(streams[0]);
    EXPECT_EQ(bench.received(bench.open(a)), APIEventSupport::streamHead);

    // Stopping the server closes every stream.
    bench.server->stop();
    EXPECT_EQ(bench.server->streamCount(), 0u);
}

TEST(APIEvents, IslandNowPlayingAndKeepAlive) {
    EventBench bench;
    bench.music.set(song("First", true));  // the state at start is not announced
    const std::string eventsOnly = bench.allow(R"(["events","island"])", "A");
    const std::string withMusic = bench.allow(R"(["events","nowplaying","island"])", "B");
    const auto a = bench.open(eventsOnly);
    const auto b = bench.open(withMusic);
    bench.received(a).clear();
    bench.received(b).clear();

    bench.call("POST", "/v1/island", R"({"action":"open","section":"music"})", eventsOnly);
    bench.call("POST", "/v1/island", R"({"action":"open","section":"shelf"})", eventsOnly);
    bench.call("POST", "/v1/island", R"({"action":"close"})", eventsOnly);
    const std::string island =
        "event: island.opened\ndata: {\"section\":\"music\"}\n\n"
        "event: island.opened\ndata: {\"section\":\"shelf\"}\n\n"
        "event: island.closed\ndata: {\"section\":\"shelf\"}\n\n";
    EXPECT_EQ(bench.received(a), island);
    EXPECT_EQ(bench.received(b), island);
    bench.received(a).clear();
    bench.received(b).clear();

    NowPlayingSnapshot seeked = song("First", true);
    seeked.elapsed = 30;
    bench.music.set(seeked);  // position only: nothing
    bench.music.set(song("First", false));  // paused
    bench.music.set(song("AC/DC", false));  // new title
    bench.music.set(std::nullopt);  // the session ended
    EXPECT_EQ(bench.received(a), "");
    EXPECT_EQ(bench.received(b),
              "event: nowplaying.changed\ndata: "
              "{\"album\":\"\",\"artist\":\"Band\",\"playing\":false,\"title\":\"First\"}\n\n"
              "event: nowplaying.changed\ndata: "
              "{\"album\":\"\",\"artist\":\"Band\",\"playing\":false,\"title\":\"AC\\/DC\"}\n\n"
              "event: nowplaying.changed\ndata: {\"playing\":false}\n\n");

    bench.received(a).clear();
    bench.advance(25);
    EXPECT_EQ(bench.received(a), APIEventSupport::keepAlive);
    bench.advance(25);
    EXPECT_EQ(bench.received(a).size(), 2 * APIEventSupport::keepAlive.size());
}

}  // namespace

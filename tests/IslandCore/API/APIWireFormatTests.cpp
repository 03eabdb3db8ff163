#include "IslandCore/API/APIClient.h"
#include "IslandCore/API/APIError.h"
#include "IslandCore/API/APIEventSupport.h"
#include "IslandCore/API/APIJSON.h"
#include "IslandCore/API/APIPeer.h"
#include "IslandCore/API/APITokenSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(APIWireFormat, ErrorBodiesEscapeSlashesAnswersDoNot) {
    EXPECT_EQ(APIError(404, "not_found", "Use /v1").json(), R"({"error":{"code":"not_found","message":"Use \/v1"}})");
    EXPECT_EQ(APIJSON::body({{"name", "Korvid"}, {"docs", "docs/API.md"}, {"api", 1}}),
              R"({"api":1,"docs":"docs/API.md","name":"Korvid"})");
    EXPECT_EQ(APIJSON::body({{"title", "bad \xFF"}}), "{}");
}

TEST(APIWireFormat, StreamFraming) {
    EXPECT_EQ(APIEventSupport::streamHead.size(), 114u);
    EXPECT_EQ(APIEventSupport::keepAlive.size(), 14u);
    EXPECT_EQ(APIEventSupport::event("nowplaying.changed", {{"title", "AC/DC"}, {"playing", true}}),
              "event: nowplaying.changed\ndata: {\"playing\":true,\"title\":\"AC\\/DC\"}\n\n");
    EXPECT_EQ(APIEventSupport::event("x", {{"title", "\xFF"}}), std::nullopt);
}

TEST(APIWireFormat, TokenForm) {
    std::array<uint8_t, 32> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xF8 + i * 7);
    const std::string token = APITokenSupport::token(bytes);
    EXPECT_EQ(token.size(), APITokenSupport::tokenLength);
    EXPECT_TRUE(token.starts_with("kor_"));
    EXPECT_EQ(token.find_first_of("+/="), std::string::npos);
    EXPECT_NE(token.find_first_of("-_"), std::string::npos);
}

TEST(APIWireFormat, ClientRegistryEntries) {
    const auto list = APIClient::listFromJson(nlohmann::json::parse(
        R"([{"id":"A","name":"Deploy","tokenHash":"ab","scopes":["shelf","activities"],"created":1.5,"extra":true}])"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const APIClient& client = list->front();
    EXPECT_EQ(client.scopeNames(), (std::vector<std::string>{"shelf", "activities"}));
    EXPECT_FALSE(client.lastUsed || client.program || client.approvedSchemes);
    // Written back without the absent members.
    EXPECT_EQ(client.toJson().dump(),
              R"({"created":1.5,"id":"A","name":"Deploy","scopes":["shelf","activities"],"tokenHash":"ab"})");

    EXPECT_FALSE(APIClient::listFromJson(nlohmann::json::parse(
        R"([{"id":"A","name":"x","tokenHash":"ab","scopes":["shelf"],"created":1},
            {"id":"B","name":"y","tokenHash":"cd","scopes":["wings"],"created":1}])")));
    EXPECT_FALSE(APIClient::listFromJson(nlohmann::json::parse(R"({"id":"A"})")));
    EXPECT_EQ(APIClient::listFromJson(nlohmann::json::parse("[]"))->size(), 0u);
}

TEST(APIPeer, CallerSocketFromTheTCPTable) {
    const char* table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1CFB 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4001 1 0\n"
        "   1: 0100007F:1CFB 0100007F:A1B2 01 00000000:00000000 00:00000000 00000000  1000        0 4002 1 0\n"
        "   2: 0100007F:A1B2 0100007F:1CFB 06 00000000:00000000 03:00000000 00000000     0        0 0 3 0\n"
        "   3: 0100007F:A1B2 0100007F:1CFB 01 00000000:00000000 00:00000000 00000000  1001        0 4003 1 0\n"
        "   4: 0200007F:A1B3 0100007F:1CFB 01 00000000:00000000 00:00000000 00000000  1002        0 4004 1 0\n";
    // 0x1CFB = 7419, 0xA1B2 = 41394; the server's own side and a closing line are skipped.
    EXPECT_EQ(APIPeer::callerSocket(table, 41394, 7419), (APIPeer::SocketOwner{1001, 4003}));
    EXPECT_EQ(APIPeer::callerSocket(table, 41395, 7419), std::nullopt);  // 127.0.0.2 is not our loopback address
    EXPECT_EQ(APIPeer::socketLink(4003), "socket:[4003]");
}

TEST(APIPeer, DisplayNames) {
    EXPECT_EQ(APIPeer::displayName("/Applications/Deploy.app/Contents/Helpers/Inner.app/Contents/MacOS/x"), "Deploy");
    EXPECT_EQ(APIPeer::displayName("/usr/bin/curl"), "curl");
    EXPECT_EQ(APIPeer::displayName("/opt/.app/bin/tool"), "tool");
    EXPECT_EQ(APIPeer::displayName("/"), "/");
}

}  // namespace

#include "IslandCore/API/APISettingsSupport.h"

namespace {

TEST(APISettingsSupport, AddressAndTryCommand) {
    EXPECT_EQ(APISettingsSupport::address(7421), "http://127.0.0.1:7421/v1");
    EXPECT_EQ(
        APISettingsSupport::tryCommand("/home/me/.local/share/Korvid/api.json"),
        R"(curl -s "http://127.0.0.1:$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' '/home/me/.local/share/Korvid/api.json')/v1")");
    EXPECT_EQ(
        APISettingsSupport::tryCommand("/tmp/it's $(x)/api.json"),
        R"(curl -s "http://127.0.0.1:$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' '/tmp/it'\''s $(x)/api.json')/v1")");
}

}  // namespace

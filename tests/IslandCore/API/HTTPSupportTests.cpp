#include "IslandCore/API/HTTPSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string invalidReason(const std::string& bytes) {
    const HTTPParseResult result = HTTPSupport::parse(bytes);
    return result.invalid() ? result.invalid()->reason : "(not invalid)";
}

HTTPRequest complete(const std::string& bytes) {
    const HTTPParseResult result = HTTPSupport::parse(bytes);
    EXPECT_TRUE(result.request()) << bytes;
    return result.request() ? *result.request() : HTTPRequest{};
}

HTTPRequest withHeader(const std::string& name, const std::string& value) {
    HTTPRequest request;
    request.headers[name] = value;
    return request;
}

TEST(HTTPSupportParse, HeaderBlockLimitCountsOnlyWhileTheBlankLineIsMissing) {
    EXPECT_TRUE(HTTPSupport::parse("").isIncomplete());
    EXPECT_TRUE(HTTPSupport::parse(std::string(16384, 'a')).isIncomplete());
    EXPECT_EQ(invalidReason(std::string(16385, 'a')), "headers too large");
    // A long head whose blank line has arrived is parsed normally.
    const std::string longHead = "GET /v1 HTTP/1.1\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\n";
    EXPECT_EQ(complete(longHead).headers.at("x-pad").size(), 20000u);
}

TEST(HTTPSupportParse, RequestLinesAndHeaders) {
    const HTTPRequest bare = complete("GET /v1 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(bare.method, "GET");
    EXPECT_EQ(bare.path, "/v1");
    EXPECT_TRUE(bare.headers.empty());
    EXPECT_TRUE(bare.body.empty());
    EXPECT_TRUE(bare.query.empty());

    const HTTPRequest loose = complete("get   /v1/me    HTTP/1.0\r\nX-A:  1:2 \t\r\n  X-a : last\r\n\r\n");
    EXPECT_EQ(loose.method, "GET");
    EXPECT_EQ(loose.path, "/v1/me");
    EXPECT_EQ(loose.headers.at("x-a"), "last");  // the repeated name's last value wins

    const HTTPRequest colonValue = complete("GET / HTTP/1.1\r\nHost: LOCALHOST:7419\r\n\r\n");
    EXPECT_EQ(colonValue.headers.at("host"), "LOCALHOST:7419");
}

TEST(HTTPSupportParse, InvalidHeads) {
    const struct {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"GET /v1 HTTP/2.0\r\n\r\n", "bad request line"},
        {"GET /v1 http/1.1\r\n\r\n", "bad request line"},
        {"GET /v1\r\n\r\n", "bad request line"},
        {"GET /v1 HTTP/1.1 extra\r\n\r\n", "bad request line"},
        {"GET /v1 HTTP/1.1\r\nNoColon\r\n\r\n", "bad header"},
        {"GET /v1 HTTP/1.1\r\n   \r\n\r\n", "bad header"},
        {"GET /v1 HTTP/1.1\r\nX: \xFF\r\n\r\n", "bad encoding"},
        {"GET /v1 HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "bad content length"},
        {"GET /v1 HTTP/1.1\r\nContent-Length: 10a\r\n\r\n", "bad content length"},
        {"GET /v1 HTTP/1.1\r\nContent-Length:\r\n\r\n", "bad content length"},
        {"GET /v1 HTTP/1.1\r\nContent-Length: 262145\r\n\r\n", "bad content length"},
        {"GET /v1 HTTP/1.1\r\nContent-Length: ++1\r\n\r\n", "bad content length"},
        {"GET /v1 HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", "bad content length"},
    };
    for (const auto& c : cases) EXPECT_EQ(invalidReason(c.bytes), c.reason) << c.bytes;
}

TEST(HTTPSupportParse, BodyFollowsContentLength) {
    EXPECT_EQ(complete("POST /v1 HTTP/1.1\r\nContent-Length: +10\r\n\r\n0123456789").body, "0123456789");
    EXPECT_EQ(complete("POST /v1 HTTP/1.1\r\nContent-Length: 2  \r\n\r\n{}").body, "{}");
    EXPECT_TRUE(HTTPSupport::parse("POST /v1 HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123").isIncomplete());
    EXPECT_EQ(complete("POST /v1 HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789abcde").body, "0123456789");

    const std::string largest = "POST /v1 HTTP/1.1\r\nContent-Length: 262144\r\n\r\n" + std::string(262144, 'x');
    EXPECT_EQ(complete(largest).body.size(), 262144u);
}

TEST(HTTPSupportParse, EveryProperPrefixIsIncompleteAndTrailingBytesChangeNothing) {
    const std::string request =
        "PUT /v1/activities/build HTTP/1.1\r\nHost: 127.0.0.1:7419\r\nAuthorization: Bearer kor_x\r\n"
        "Content-Length: 17\r\n\r\n{\"text\":\"Build\"}\n";
    for (size_t n = 0; n < request.size(); ++n)
        EXPECT_TRUE(HTTPSupport::parse(request.substr(0, n)).isIncomplete()) << n;
    const HTTPRequest whole = complete(request);
    EXPECT_EQ(whole.body, "{\"text\":\"Build\"}\n");
    EXPECT_EQ(complete(request + "GET /v1 HTTP/1.1\r\n\r\n"), whole);
}

TEST(HTTPSupportParse, QuerySplitting) {
    const HTTPRequest request = complete("GET /v1/x?a=1&b=%41&a=3&&c&=x&d=e=f&bad=%E2%28 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(request.path, "/v1/x");
    const std::map<std::string, std::string> expected{{"a", "3"}, {"b", "A"},   {"c", ""},
                                                      {"x", ""},  {"d", "e=f"}, {"bad", "%E2%28"}};
    EXPECT_EQ(request.query, expected);
}

TEST(HTTPSupportRequest, BearerToken) {
    const struct {
        const char* value;
        std::optional<std::string> token;
    } cases[] = {
        {"Bearer kor_abc", "kor_abc"},     {"bearer  kor_abc", "kor_abc"}, {"BEARER kor_ABC", "kor_ABC"},
        {"Basic a29yOng=", std::nullopt},  {"Bearer", std::nullopt},       {"Bearerkor_abc", std::nullopt},
        {"Bearer\tkor_abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(withHeader("authorization", c.value).bearerToken(), c.token) << c.value;
    EXPECT_EQ(HTTPRequest{}.bearerToken(), std::nullopt);
}

TEST(HTTPSupportRequest, BrowserAndHostTests) {
    EXPECT_TRUE(HTTPSupport::isFromBrowser(withHeader("origin", "null")));
    EXPECT_TRUE(HTTPSupport::isFromBrowser(withHeader("origin", "")));
    EXPECT_TRUE(HTTPSupport::isFromBrowser(withHeader("sec-fetch-site", "same-origin")));
    EXPECT_TRUE(HTTPSupport::isFromBrowser(withHeader("sec-fetch-site", "None")));
    EXPECT_FALSE(HTTPSupport::isFromBrowser(withHeader("sec-fetch-site", "none")));
    EXPECT_FALSE(HTTPSupport::isFromBrowser(HTTPRequest{}));

    // Parsed, so the header name goes through the same lower-casing as on the wire.
    EXPECT_TRUE(HTTPSupport::isLocalHost(complete("GET / HTTP/1.1\r\nHOST: LocalHost:7419\r\n\r\n")));
    const struct {
        const char* host;
        bool local;
    } cases[] = {{"LOCALHOST:7419", true},  {"127.0.0.1", true}, {"[::1]:7419", true},   {"[::1]", true},
                 {"127.0.0.1.evil", false}, {"::1", false},      {"example.com", false}, {"localhost.", false}};
    for (const auto& c : cases) EXPECT_EQ(HTTPSupport::isLocalHost(withHeader("host", c.host)), c.local) << c.host;
    EXPECT_TRUE(HTTPSupport::isLocalHost(HTTPRequest{}));
}

TEST(HTTPSupportResponse, BytesOfAResponse) {
    EXPECT_EQ(HTTPSupport::response(201, "{}"),
              "HTTP/1.1 201 Created\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n"
              "Connection: close\r\nCache-Control: no-store\r\n\r\n{}");
    EXPECT_EQ(HTTPSupport::reason(429), "Too Many Requests");
    EXPECT_EQ(HTTPSupport::reason(500), "Error");
    EXPECT_EQ(HTTPSupport::reason(418), "Error");
}

}  // namespace

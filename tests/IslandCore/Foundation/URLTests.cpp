#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Foundation/URLSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ParseCase {
    const char* text;
    bool parses;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

TEST(URLTests, ParsesTheGenericForm) {
    const ParseCase cases[] = {
        {"https://Example.com/a%20b?q=1&r=2#top", true, "https", "Example.com", "/a b", "q=1&r=2", "top"},
        {"HTTP://user:pw@host.org:8080", true, "HTTP", "host.org", "", std::nullopt, std::nullopt},
        {"http://[::1]:80/x", true, "http", "::1", "/x", std::nullopt, std::nullopt},
        {"example.com/x", true, std::nullopt, std::nullopt, "example.com/x", std::nullopt, std::nullopt},
        {"mailto:a@b.c", true, "mailto", std::nullopt, "a@b.c", std::nullopt, std::nullopt},
        {"https:///path", true, "https", std::nullopt, "/path", std::nullopt, std::nullopt},
        {"file:///tmp/a%2Fb", true, "file", std::nullopt, "/tmp/a/b", std::nullopt, std::nullopt},
        {"https://a.b/x y", false, {}, {}, "", {}, {}},
        {"https://a.b/<x>", false, {}, {}, "", {}, {}},
        {"https://a.b/%zz", false, {}, {}, "", {}, {}},
        {"https://a.b/%4", false, {}, {}, "", {}, {}},
        {"https://a.b/#x#y", false, {}, {}, "", {}, {}},
        {"https://a.b:8o/", false, {}, {}, "", {}, {}},
        {"https://a.b/[x]", false, {}, {}, "", {}, {}},
        {"https://a.b/\tx", false, {}, {}, "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.parses);
        if (!url) continue;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST(URLTests, FileURLsRoundTripTheirPath) {
    const URL url = URL::fileURL("/tmp/My Files/a#1%.txt");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Files/a%231%25.txt");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.filePath(), std::filesystem::path("/tmp/My Files/a#1%.txt"));
    EXPECT_EQ(url.lastPathComponent(), "a#1%.txt");
    EXPECT_FALSE(URL::parse("https://a.b/x")->filePath());
}

TEST(URLTests, ReplacingTheQueryKeepsTheRest) {
    const URL url = *URL::parse("https://a.b/p?utm_source=x#frag");
    EXPECT_EQ(url.withQuery("id=1").absoluteString(), "https://a.b/p?id=1#frag");
    EXPECT_EQ(url.withQuery(std::nullopt).absoluteString(), "https://a.b/p#frag");
}

}  // namespace

namespace {

TEST(URLSupportTests, EncodesAllButUnreservedBytes) {
    EXPECT_EQ(URLSupport::percentEncoded("Rock & Roll + You"), "Rock%20%26%20Roll%20%2B%20You");
    EXPECT_EQ(URLSupport::percentEncoded("aZ09-._~/?=#%\xC3\xA9"), "aZ09-._~%2F%3F%3D%23%25%C3%A9");
    EXPECT_EQ(URLSupport::queryString({{"track name", "a=b"}, {"x", ""}}), "track%20name=a%3Db&x=");
    EXPECT_EQ(URLSupport::queryString({}), "");
}

}  // namespace

#include "IslandCore/Foundation/URIList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(URIListTests, ReadsEachLineAsTheURLItNames) {
    const struct {
        const char* what;
        std::string list;
        Strings urls;
        Strings paths;
    } cases[] = {
        {"CRLF lines with a comment",
         "# copied\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/x\r\n",
         {"file:///tmp/a%20b.txt", "https://example.com/x"},
         {"/tmp/a b.txt"}},
        {"LF lines, blanks around them, no last line break",
         "  file:///tmp/one \n\n\tfile://localhost/tmp/two",
         {"file:///tmp/one", "file://localhost/tmp/two"},
         {"/tmp/one", "/tmp/two"}},
        {"what a URL must escape, left as it is",
         "file:///tmp/a b.txt\r\nfile:///tmp/100%.txt\r\nfile:///tmp/{x}\r\n",
         {"file:///tmp/a%20b.txt", "file:///tmp/100%25.txt", "file:///tmp/%7Bx%7D"},
         {"/tmp/a b.txt", "/tmp/100%.txt", "/tmp/{x}"}},
        {"bytes outside ASCII, UTF-8 or not",
         "file:///tmp/caf\xC3\xA9\r\nfile:///tmp/\xE9t\xE9\r\n",
         {"file:///tmp/caf%C3%A9", "file:///tmp/%E9t%E9"},
         {"/tmp/caf\xC3\xA9", "/tmp/\xE9t\xE9"}},
        {"scheme in capitals", "FILE:///tmp/x\r\n", {"FILE:///tmp/x"}, {"/tmp/x"}},
        {"links only", "https://example.com/\r\nmailto:a@b.c\r\n", {"https://example.com/", "mailto:a@b.c"}, {}},
        {"a line that is no URL is skipped", "http://[::1/x\r\nfile:///tmp/x\r\n", {"file:///tmp/x"}, {"/tmp/x"}},
        {"comments and blank lines only", "# a\r\n\r\n   \r\n#file:///tmp/x\r\n", {}, {}},
        {"nothing", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Strings urls;
        for (const URL& url : URIList::parse(c.list)) urls.push_back(url.absoluteString());
        EXPECT_EQ(urls, c.urls);
        Strings paths;
        for (const auto& path : URIList::filePaths(c.list)) paths.push_back(path.string());
        EXPECT_EQ(paths, c.paths);
    }
}

}  // namespace

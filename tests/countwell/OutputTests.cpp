#include "countwell/tallyloom-core/cycle/OutputLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <unistd.h>

using namespace tallyloom;
using OutputLine::Json;

TEST(OutputLines, CommonMembersComeFirstAndTextsAreEscapedOnOneLine) {
    EXPECT_EQ(
        OutputLine::format_line(OutputLine::error_line("say \"hi\"\\\nnext\x01/\xc3\xa9\t")),
        "{\"schema_version\":1,\"type\":\"error\",\"message\":\"say \\\"hi\\\"\\\\\\nnext\\u0001/\xc3\xa9\\t\"}\n");
    // Ill-formed UTF-8 never reaches a line.
    EXPECT_EQ(OutputLine::format_line(OutputLine::error_line("bad \xff byte")),
              "{\"schema_version\":1,\"type\":\"error\",\"message\":\"bad \xef\xbf\xbd byte\"}\n");
    EXPECT_EQ(OutputLine::format_line(OutputLine::version_line("0123456789abcdef0123456789abcdef01234567")),
              "{\"schema_version\":1,\"type\":\"version\",\"bridge\":\"0.1.0\","
              "\"tallyloom_core_rev\":\"0123456789abcdef0123456789abcdef01234567\"}\n");
    EXPECT_EQ(
        OutputLine::format_line(OutputLine::cli_line({std::nullopt, std::string("/usr/bin/codex"), std::nullopt})),
        "{\"schema_version\":1,\"type\":\"cli\",\"found\":{\"claude\":null,\"codex\":\"/usr/bin/codex\","
        "\"antigravity\":null}}\n");
}

TEST(OutputLines, NumbersKeepTheirKind) {
    struct Case {
        Json value;
        std::string text;
    };
    const Case cases[] = {
        {Json(3.0), "3.0"},
        {Json(0.1), "0.1"},
        {Json(5.000000000000001), "5.000000000000001"},
        {Json(std::nan("")), "null"},
        {Json(std::numeric_limits<double>::infinity()), "null"},
        {Json(uint64_t{18446744073709551615u}), "18446744073709551615"},
        {Json(int64_t{-5}), "-5"},
    };
    for (const auto& c : cases) {
        Json line = OutputLine::line_of_type("snapshot");
        line["v"] = c.value;
        EXPECT_EQ(OutputLine::format_line(line), "{\"schema_version\":1,\"type\":\"snapshot\",\"v\":" + c.text + "}\n");
    }
}

TEST(OutputLines, WritingToAClosedReaderIsIgnored) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    OutputLine::emit_line_to(fds[1], OutputLine::error_line("lost"));  // must neither throw nor hang
    ::close(fds[1]);
    std::signal(SIGPIPE, previous);

    ASSERT_EQ(::pipe(fds), 0);
    OutputLine::emit_line_to(fds[1], OutputLine::error_line("x"));
    ::close(fds[1]);
    char buffer[256];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)),
              "{\"schema_version\":1,\"type\":\"error\",\"message\":\"x\"}\n");
}

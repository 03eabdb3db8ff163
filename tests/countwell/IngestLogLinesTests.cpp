#include <gtest/gtest.h>

#include <zstd.h>

#include "countwell/tallyloom-core/ingest/LogLines.h"
#include "tests/countwell/CoreTestSupport.h"

using namespace tallyloom;
using namespace tallyloom::testing;

namespace {

struct ReadResult {
    std::vector<std::string> items;  // "offset:json" or "offset:invalid"
    std::string end;  // the end offset, or "error:<text>"
};

ReadResult readAll(const std::filesystem::path& path, uint64_t start = 0) {
    ReadResult result;
    auto lines = open_log_lines(path, start);
    if (!lines) {
        result.end = "open error:" + lines.error().message;
        return result;
    }
    LogItem item;
    while ((*lines)->next(item))
        result.items.push_back(std::to_string(item.start_offset) + ":" +
                               (item.valid ? simdjson::minify(item.value) : std::string("invalid")));
    auto end = (*lines)->finish();
    result.end = end ? std::to_string(*end) : "error:" + end.error().message;
    return result;
}

std::string zstdFrame(std::string_view bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    out.resize(size);
    return out;
}

using Items = std::vector<std::string>;

}  // namespace

TEST(IngestLogLines, FramingOfPlainLogs) {
    struct Case {
        const char* name;
        std::string content;
        Items items;
        std::string end;
    };
    const Case cases[] = {
        {"complete last line without newline", "{\"a\":1}\n{\"b\":2}", {"0:{\"a\":1}", "8:{\"b\":2}"}, "15"},
        {"cut last line", "{\"a\":1}\n{\"b\":", {"0:{\"a\":1}"}, "8"},
        {"unterminated scalar", "{\"a\":1}\n42", {"0:{\"a\":1}"}, "8"},
        {"unterminated array", "{\"a\":1}\n[1]", {"0:{\"a\":1}"}, "8"},
        {"terminated scalar", "42\n", {"0:42"}, "3"},
        {"invalid line in the middle",
         "{\"a\":1}\nnot json\n{\"c\":3}\n",
         {"0:{\"a\":1}", "8:invalid", "17:{\"c\":3}"},
         "25"},
        {"trailing garbage", "{\"a\":1} x\n", {"0:invalid"}, "10"},
        {"byte order mark at start", "\xEF\xBB\xBF{\"a\":1}\n", {"0:{\"a\":1}"}, "11"},
        {"byte order mark later", "{\"a\":1}\n\xEF\xBB\xBF{\"b\":2}\n", {"0:{\"a\":1}", "8:invalid"}, "19"},
        {"carriage returns and blank lines",
         "{\"a\":1}\r\n\n  \t\r\n{\"b\":2}\r\n",
         {"0:{\"a\":1}", "15:{\"b\":2}"},
         "24"},
        {"trailing blank unterminated", "{\"a\":1}\n   ", {"0:{\"a\":1}"}, "8"},
        {"lone byte order mark", "\xEF\xBB\xBF\n{\"a\":1}\n", {"4:{\"a\":1}"}, "12"},
        {"empty file", "", {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "s.jsonl", c.content);
        ReadResult r = readAll(dir / "s.jsonl");
        EXPECT_EQ(r.items, c.items);
        EXPECT_EQ(r.end, c.end);
    }
}

TEST(IngestLogLines, ResumesAtOffsetAndPicksUpACompletedLine) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    writeFile(path, "{\"a\":1}\n{\"b\":");
    ReadResult first = readAll(path);
    ASSERT_EQ(first.end, "8");
    writeFile(path, "2}\n", true);
    ReadResult second = readAll(path, 8);
    EXPECT_EQ(second.items, Items({"8:{\"b\":2}"}));
    EXPECT_EQ(second.end, "16");
    EXPECT_EQ(readAll(dir / "missing.jsonl").end.rfind("open error:", 0), 0u);
}

TEST(IngestLogLines, NestingBeyond128LevelsIsInvalid) {
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    TempDir dir;
    writeFile(dir / "s.jsonl", nested(128) + "\n" + nested(129) + "\n" + nested(100000) + "\n{}\n");
    ReadResult r = readAll(dir / "s.jsonl");
    ASSERT_EQ(r.items.size(), 4u);
    EXPECT_NE(r.items[0], "0:invalid");
    EXPECT_EQ(r.items[1], "257:invalid");
    EXPECT_EQ(r.items[2], "516:invalid");
    EXPECT_EQ(r.items[3], std::to_string(516 + 200001) + ":{}");
}

TEST(IngestLogLines, OverLongLineIsDroppedAndTheNextLineRead) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    const size_t longSize = 70 * 1000 * 1000;
    {
        std::string line = "{\"x\":\"" + std::string(longSize - 9, 'a') + "\"}\n";
        ASSERT_EQ(line.size(), longSize);
        writeFile(path, line + "{\"b\":2}\n");
    }
    ReadResult r = readAll(path);
    EXPECT_EQ(r.items, Items({"0:invalid", std::to_string(longSize) + ":{\"b\":2}"}));
    EXPECT_EQ(r.end, std::to_string(longSize + 8));
}

TEST(IngestLogLines, LargeLinesBelowTheCapParse) {
    TempDir dir;
    const std::string big = "{\"x\":\"" + std::string(6 * 1024 * 1024, 'b') + "\"}";
    writeFile(dir / "s.jsonl", big + "\n{\"c\":3}\n");
    ReadResult r = readAll(dir / "s.jsonl");
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].substr(0, 8), "0:{\"x\":\"");
    EXPECT_EQ(r.items[1], std::to_string(big.size() + 1) + ":{\"c\":3}");
}

TEST(IngestLogLines, CompressedLogs) {
    const std::string part1 = "{\"a\":1}\n{\"b\":2}\n";
    const std::string part2 = "{\"c\":3}\n{\"d\":";
    TempDir dir;
    const auto path = dir / "s.jsonl.zst";
    writeFile(path, zstdFrame(part1) + zstdFrame(part2));

    // Concatenated frames read as one stream; the cut last line is left.
    ReadResult all = readAll(path);
    EXPECT_EQ(all.items, Items({"0:{\"a\":1}", "8:{\"b\":2}", "16:{\"c\":3}"}));
    EXPECT_EQ(all.end, "24");

    // Offsets count decompressed bytes.
    EXPECT_EQ(readAll(path, 8).items, Items({"8:{\"b\":2}", "16:{\"c\":3}"}));
    ReadResult beyond = readAll(path, 1000);
    EXPECT_TRUE(beyond.items.empty());
    EXPECT_EQ(beyond.end, "1000");

    // A frame cut short fails the read.
    const std::string frame = zstdFrame(part1);
    writeFile(path, frame.substr(0, frame.size() - 3));
    EXPECT_EQ(readAll(path).end, "error:incomplete frame");

    // A compressed stream larger than the read buffers.
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "{\"i\":" + std::to_string(i) + "}\n";
    writeFile(path, zstdFrame(many));
    ReadResult large = readAll(path);
    ASSERT_EQ(large.items.size(), 40000u);
    EXPECT_EQ(large.items.back(), std::to_string(many.size() - 12) + ":{\"i\":39999}");
    EXPECT_EQ(large.end, std::to_string(many.size()));
}

TEST(IngestLogLines, CompressedExtensionIsExactlyZst) {
    const std::pair<const char*, bool> cases[] = {
        {"/a/s.jsonl.zst", true}, {"/a/s.zst", true}, {"/a/.zst", false},  {"/a/s.ZST", false},
        {"/a/s.jsonl", false},    {"/a/zst", false},  {"/a.zst/s", false}, {"/a/s.zstd", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(is_zst(path), expected) << path;
}

#include "IslandCore/Foundation/Base64.h"
#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Foundation/UnicodeText.h"
#include "IslandCore/Foundation/UUID.h"

#include <gtest/gtest.h>

namespace {

TEST(EncodingTests, Base64) {
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        Bytes bytes;
        const char* text;
    } cases[] = {{{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"}, {{0xfb, 0xff}, "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes) << c.text;
    }
    for (const char* bad : {"Zg=", "Zg==Zg==", "Z===", "Zm9v\n", "Zm-v", "x=y="})
        EXPECT_FALSE(Base64::decode(bad)) << bad;
}

TEST(EncodingTests, ForeignBytesBecomeValidUTF8) {
    using namespace std::string_literals;
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"valid text stays", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {"a Latin-1 byte", "Caf\xE9 Men\xFC", "Caf" + replacement + " Men" + replacement},
        {"a truncated sequence at the end", "Build \xE2\x9C", "Build " + replacement},
        {"a truncated sequence inside",
         "a\xF0\x9F\x8E"
         "b",
         "a" + replacement + "b"},
        {"an overlong slash", "\xC0\xAF", replacement + replacement},
        {"a surrogate", "\xED\xA0\x80x", replacement + replacement + replacement + "x"},
        {"a stray continuation byte", "\x80", replacement},
        {"NUL inside stays", "make\0-j8"s, "make\0-j8"s},
        {"empty", "", ""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::validUTF8(c.bytes), c.text) << c.name;
        // Well-formed exactly when nothing had to be replaced.
        EXPECT_EQ(UnicodeText::isValidUTF8(c.bytes), c.bytes == c.text) << c.name;
    }
}

TEST(EncodingTests, UUIDText) {
    auto id = UUID::parse("4f1c2a3b-0d9e-4c8f-A1B2-c3d4e5f60718");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toString(), "4F1C2A3B-0D9E-4C8F-A1B2-C3D4E5F60718");
    for (const char* bad : {"4f1c2a3b0d9e4c8fa1b2c3d4e5f60718", "4f1c2a3b-0d9e-4c8f-a1b2-c3d4e5f6071",
                            "4f1c2a3b-0d9e-4c8f-a1b2-c3d4e5f6071g", "4f1c2a3-b0d9e-4c8f-a1b2-c3d4e5f60718",
                            "{4f1c2a3b-0d9e-4c8f-a1b2-c3d4e5f607}"})
        EXPECT_FALSE(UUID::parse(bad)) << bad;
}

TEST(EncodingTests, PathRules) {
    const std::pair<const char*, const char*> standardized[] = {
        {"/tmp/a/../b.txt", "/tmp/b.txt"},
        {"/tmp//./b/", "/tmp/b"},
        {"/..", "/"},
        {"/", "/"},
        {"a/../../b", "../b"},
        {"", ""},
    };
    for (const auto& [in, out] : standardized) EXPECT_EQ(PathSupport::standardized(in), out) << in;

    EXPECT_EQ(PathSupport::pathExtension("Archive.tar.gz"), "gz");
    EXPECT_EQ(PathSupport::deletingPathExtension("Archive.tar.gz"), "Archive.tar");
    EXPECT_EQ(PathSupport::pathExtension(".env"), "");
    EXPECT_EQ(PathSupport::deletingPathExtension(".env"), ".env");
    EXPECT_EQ(PathSupport::pathExtension("Note"), "");

    EXPECT_TRUE(PathSupport::isInside("/s/Shelf/a", "/s/Shelf"));
    EXPECT_TRUE(PathSupport::isInside("/s/Shelf", "/s/Shelf"));
    EXPECT_FALSE(PathSupport::isInside("/s/ShelfBackup/x", "/s/Shelf"));
}

}  // namespace

// File kinds through the desktop's real type database (QMimeDatabase).

#include "Platform/Qt/QtFileTypes.h"
#include "Services/Shelf/ShelfActionRegistry.h"

#include <gtest/gtest.h>

namespace {

using K = ShelfFileKind;

TEST(ShelfFileKindsTest, KindsFromTheTypeDatabase) {
    QtFileTypes types;
    struct Case {
        const char* path;
        bool directory;
        K expected;
    };
    const Case cases[] = {
        {"/x/Holiday.JPG", false, K::image},  {"Report.PDF", false, K::pdf},    {"clip.mov", false, K::video},
        {"movie.mkv", false, K::video},       {"song.m4a", false, K::audio},    {"song.mp3", false, K::audio},
        {"notes.txt", false, K::text},        {"page.html", false, K::text},    {"main.c", false, K::text},
        {"script.py", false, K::text},        {"data.csv", false, K::text},     {"logo.svg", false, K::image},
        {"Safari.app", true, K::other},       {"/x/Photos", true, K::folder},   {"bundle.zip", true, K::folder},
        {"backup.tar.gz", false, K::archive}, {"data.7z", false, K::archive},   {"data.rar", false, K::archive},
        {"old.bz2", false, K::archive},       {"a.zip", false, K::archive},     {"README", false, K::other},
        {"Makefile", false, K::other},        {"letter.docx", false, K::other}, {"blob.xyzzy", false, K::other},
    };
    for (const auto& c : cases) EXPECT_EQ(ShelfActionRegistry::kind(types, c.path, c.directory), c.expected) << c.path;
}

}  // namespace

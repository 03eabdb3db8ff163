// Partial-download names, combined progress and how folder changes move downloads along.

#include "IslandCore/Utilities/DownloadSupport.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace DownloadSupportTests {

namespace {

using Kind = DownloadFolderEvent::Kind;

TEST(DownloadSupportTest, PartialAndFinalNames) {
    const struct {
        const char* name;
        bool partial;
        const char* final;
    } cases[] = {
        {"report.pdf.crdownload", true, "report.pdf"},
        {"movie.MKV.PART", true, "movie.MKV"},
        {"clip.mov.download", true, "clip.mov"},
        {"x.partial", true, "x"},
        {"y.opdownload", true, "y"},
        {"Unconfirmed 1.crdownload", true, "Unconfirmed 1"},
        {"notes.txt", false, "notes.txt"},
        {"archive.tmp.zip", false, "archive.tmp.zip"},
        {"part", false, "part"},
        {".part", true, ".part"},
        {"..part", true, "..part"},
        {"...part", true, "...part"},  // the rest would be ".."
        {"/downloads/a.tmp", true, "/downloads/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadSupport::isPartial(c.name), c.partial) << c.name;
        EXPECT_EQ(DownloadSupport::finalName(c.name), c.final) << c.name;
    }
}

TEST(DownloadSupportTest, CombinedFraction) {
    using DownloadSupport::combinedFraction;
    EXPECT_EQ(combinedFraction({{50, 100}, {25, 300}}), 0.1875);
    EXPECT_EQ(combinedFraction({{150, 100}}), 1.0);
    EXPECT_EQ(combinedFraction({{150, 100}, {10, 0}, {5, -1}}), 1.0);
    EXPECT_EQ(combinedFraction({{10, 0}}), std::nullopt);
    EXPECT_EQ(combinedFraction({}), std::nullopt);

    using DownloadSupport::wingText;
    EXPECT_EQ(wingText(combinedFraction({{50, 100}, {25, 300}}), 2), "18%");
    EXPECT_EQ(wingText(1.0, 1), "100%");
    EXPECT_EQ(wingText(std::nullopt, 0), "\u2026");
    EXPECT_EQ(wingText(std::nullopt, 1), "\u2026");
    EXPECT_EQ(wingText(std::nullopt, 3), "\u00D73");
}

TEST(DownloadSupportTest, NamesOrderByDecomposedScalars) {
    EXPECT_TRUE(DownloadSupport::namesInOrder("a", "b"));
    EXPECT_FALSE(DownloadSupport::namesInOrder("b", "a"));
    // "é" composed (U+00E9) and "e" + U+0301 are the same name.
    EXPECT_FALSE(DownloadSupport::namesInOrder("\u00E9", "e\u0301"));
    EXPECT_FALSE(DownloadSupport::namesInOrder("e\u0301", "\u00E9"));
    EXPECT_TRUE(DownloadSupport::namesInOrder("\u00E9a", "e\u0301b"));
}

TEST(DownloadFolderStateTest, ADownloadFromAppearanceToItsEnd) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    DownloadFolderState state;
    auto outcome = state.apply({Kind::appeared, "Unconfirmed 1.crdownload", {}}, now);
    EXPECT_TRUE(outcome.changed);
    EXPECT_FALSE(state.apply({Kind::appeared, "notes.txt", {}}, now).changed) << "final names are no downloads";
    EXPECT_TRUE(state.apply({Kind::modified, "Unconfirmed 1.crdownload", {}}, now).sizeChanged);
    EXPECT_FALSE(state.apply({Kind::modified, "notes.txt", {}}, now).sizeChanged);

    state.apply({Kind::renamed, "Unconfirmed 1.crdownload", "a.pdf.crdownload"}, now.adding(1));
    ASSERT_EQ(state.downloads().size(), 1u);
    EXPECT_EQ(state.downloads().begin()->second, (DownloadFolderState::Download{1, "a.pdf.crdownload", now.adding(1)}));

    outcome = state.apply({Kind::renamed, "a.pdf.crdownload", "a.pdf"}, now);
    EXPECT_EQ(outcome.finishedAs, "a.pdf");
    EXPECT_TRUE(state.downloads().empty());

    state.apply({Kind::appeared, "b.part", {}}, now);
    outcome = state.apply({Kind::removed, "b.part", {}}, now);
    EXPECT_TRUE(outcome.changed);
    EXPECT_FALSE(outcome.finishedAs);
    EXPECT_TRUE(state.downloads().empty());

    // A file renamed to a partial name starts a download with a new id.
    state.apply({Kind::renamed, "c", "c.part"}, now);
    EXPECT_EQ(state.downloads().at("c.part").id, 3);
    EXPECT_FALSE(state.apply({Kind::renamed, "x.txt", "y.txt"}, now).changed);
}

TEST(DownloadFolderStateTest, OnlyPartialFilesBeingWrittenAreDownloads) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    const double stale = DownloadFolderState::kStaleSeconds;

    // Already there when watching begins: only those written to lately.
    const struct {
        const char* name;
        std::optional<Date> modified;
        bool adopted;
    } entries[] = {
        {"fresh.crdownload", now.adding(-5), true},      {"almost.part", now.adding(-(stale - 1)), true},
        {"aborted.part", now.adding(-2 * 86400), false},  // two days old
        {"just stale.part", now.adding(-stale), false},  {"unreadable.part", std::nullopt, false},
        {"clock ahead.part", now.adding(60), true},      {"recent.pdf", now, false},  // not a partial name
    };
    std::vector<DownloadFolderState::Entry> listed;
    for (const auto& e : entries) listed.push_back({e.name, e.modified});
    DownloadFolderState state;
    state.adopt(listed, now);
    for (const auto& e : entries) EXPECT_EQ(state.downloads().count(e.name), e.adopted ? 1u : 0u) << e.name;
    EXPECT_EQ(state.downloads().at("almost.part").lastWritten, now.adding(-(stale - 1)));
    EXPECT_EQ(state.downloads().at("clock ahead.part").lastWritten, now) << "never later than now";
    EXPECT_EQ(state.nextStale(), now.adding(1));

    // Writing keeps one alive; the others go once untouched for the whole time.
    state.apply({Kind::modified, "fresh.crdownload", {}}, now.adding(stale - 10));
    EXPECT_TRUE(state.dropStale(now.adding(stale)));
    EXPECT_EQ(state.downloads().size(), 1u);
    EXPECT_EQ(state.downloads().count("fresh.crdownload"), 1u);
    EXPECT_FALSE(state.dropStale(now.adding(stale + 1)));
    EXPECT_EQ(state.nextStale(), now.adding(2 * stale - 10));

    // A leftover written to again (a resumed download) is one once more.
    const auto outcome = state.apply({Kind::modified, "aborted.part", {}}, now.adding(stale));
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(state.downloads().count("aborted.part"), 1u);
    EXPECT_FALSE(state.apply({Kind::modified, "recent.pdf", {}}, now).changed);

    EXPECT_TRUE(state.dropStale(now.adding(10 * stale)));
    EXPECT_TRUE(state.downloads().empty());
    EXPECT_EQ(state.nextStale(), std::nullopt);
}

}  // namespace

}  // namespace DownloadSupportTests

// Partial-download names, combined progress and how folder changes move downloads along.

#include "IslandCore/Utilities/DownloadSupport.h"

#include <gtest/gtest.h>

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
    DownloadFolderState state;
    auto outcome = state.apply({Kind::appeared, "Unconfirmed 1.crdownload", {}});
    EXPECT_TRUE(outcome.changed);
    EXPECT_FALSE(state.apply({Kind::appeared, "notes.txt", {}}).changed) << "final names are no downloads";
    EXPECT_TRUE(state.apply({Kind::modified, "Unconfirmed 1.crdownload", {}}).sizeChanged);
    EXPECT_FALSE(state.apply({Kind::modified, "notes.txt", {}}).sizeChanged);

    state.apply({Kind::renamed, "Unconfirmed 1.crdownload", "a.pdf.crdownload"});
    ASSERT_EQ(state.downloads().size(), 1u);
    EXPECT_EQ(state.downloads().begin()->second, (DownloadFolderState::Download{1, "a.pdf.crdownload"}));

    outcome = state.apply({Kind::renamed, "a.pdf.crdownload", "a.pdf"});
    EXPECT_EQ(outcome.finishedAs, "a.pdf");
    EXPECT_TRUE(state.downloads().empty());

    state.apply({Kind::appeared, "b.part", {}});
    outcome = state.apply({Kind::removed, "b.part", {}});
    EXPECT_TRUE(outcome.changed);
    EXPECT_FALSE(outcome.finishedAs);
    EXPECT_TRUE(state.downloads().empty());

    // A file renamed to a partial name starts a download with a new id.
    state.apply({Kind::renamed, "c", "c.part"});
    EXPECT_EQ(state.downloads().at("c.part").id, 3);
    EXPECT_FALSE(state.apply({Kind::renamed, "x.txt", "y.txt"}).changed);
}

}  // namespace

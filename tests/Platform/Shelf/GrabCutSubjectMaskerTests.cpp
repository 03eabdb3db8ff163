// Subject masks from GrabCut: a clear subject is kept and its background
// cleared; a picture without a subject gives none.

#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace GrabCutSubjectMaskerTests {

namespace {

using namespace ShelfFixtures;

uint8_t at(const std::vector<uint8_t>& mask, int width, int x, int y) {
    return mask[static_cast<size_t>(y) * width + x];
}

TEST(GrabCutSubjectMaskerTest, CircleOnAFlatBackground) {
    GrabCutSubjectMasker masker;
    // Larger than the working size, so the mask is scaled back up.
    for (auto [width, height] : {std::pair{400, 300}, std::pair{1100, 240}}) {
        auto image = circleImage(width, height, {170, 200, 230}, {200, 40, 30});
        auto mask = masker.subjectMask(image);
        ASSERT_TRUE(mask) << width;
        ASSERT_EQ(mask->size(), static_cast<size_t>(width) * height);
        const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 3;
        EXPECT_EQ(at(*mask, width, cx, cy), 255);
        EXPECT_EQ(at(*mask, width, cx + r * 8 / 10, cy), 255);
        EXPECT_EQ(at(*mask, width, 0, 0), 0);
        EXPECT_EQ(at(*mask, width, width - 1, height - 1), 0);
        EXPECT_EQ(at(*mask, width, cx + r * 12 / 10, cy), 0);
    }
}

TEST(GrabCutSubjectMaskerTest, ASubjectStandingOnTheBottomEdgeKeepsItsBase) {
    // A portrait cut off at the chest: a block rising from the bottom edge.
    auto image = circleImage(300, 200, {200, 210, 215}, {200, 200, 200});
    for (int y = 80; y < 200; ++y)
        for (int x = 100; x < 200; ++x) {
            auto* p = image.pixels.data() + (static_cast<size_t>(y) * 300 + x) * 3;
            p[0] = 160, p[1] = 60, p[2] = 150;
        }
    GrabCutSubjectMasker masker;
    auto mask = masker.subjectMask(image);
    ASSERT_TRUE(mask);
    EXPECT_EQ(at(*mask, 300, 150, 120), 255);
    EXPECT_EQ(at(*mask, 300, 150, 199), 255);  // within the bottom margin
    EXPECT_EQ(at(*mask, 300, 20, 199), 0);
    EXPECT_EQ(at(*mask, 300, 280, 199), 0);
}

TEST(GrabCutSubjectMaskerTest, NoSubject) {
    GrabCutSubjectMasker masker;
    auto grey = circleImage(300, 200, {128, 128, 128}, {128, 128, 128});
    EXPECT_FALSE(masker.subjectMask(grey));
    EXPECT_FALSE(masker.subjectMask(RasterImage{}));
}

}  // namespace

}  // namespace GrabCutSubjectMaskerTests

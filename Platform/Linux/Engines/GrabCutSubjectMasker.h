#pragma once

// SubjectMasker over OpenCV's GrabCut. With no learned model of what a
// subject is, it assumes the subject lies inside the picture less a margin of
// 5 % on every side and separates it from the colours of that margin (the
// bottom margin counts only as probable background, so a subject standing on
// the bottom edge keeps its base): a few iterations on a copy whose longer
// side is at most 1024 pixels, the mask scaled back to full size and
// feathered. It works for a subject against a
// plain or clearly different background; a busy background, or a subject
// whose colours recur around it, gives a ragged cut. A mask that is almost
// empty, or that keeps almost all of the assumed rectangle (nothing told
// apart), counts as no subject. Safe from any thread.

#include "Platform/SubjectMasker.h"

class GrabCutSubjectMasker final : public SubjectMasker {
public:
    static constexpr double kMargin = 0.05;
    static constexpr int kWorkingSize = 1024;
    static constexpr int kIterations = 5;
    // Below this share of the picture the mask is empty.
    static constexpr double kLeastSubject = 0.005;
    // Above this share of the assumed rectangle nothing was told apart.
    static constexpr double kMostOfRectangle = 0.95;

    std::optional<std::vector<std::uint8_t>> subjectMask(const RasterImage& image) override;
};

#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The picture as 8-bit BGR; transparency over white.
cv::Mat toBgr(const RasterImage& image) {
    cv::Mat bgr(image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y) {
        auto* out = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            int r = p[0], g = p[0], b = p[0], alpha = 255;
            if (image.bands >= 3) g = p[1], b = p[2];
            if (image.bands == 2) alpha = p[1];
            if (image.bands == 4) alpha = p[3];
            const auto over = [alpha](int v) { return static_cast<uchar>((v * alpha + 255 * (255 - alpha)) / 255); };
            out[x] = cv::Vec3b(over(b), over(g), over(r));
        }
    }
    return bgr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> GrabCutSubjectMasker::subjectMask(const RasterImage& image) {
    if (!image.isValid() || image.width < 8 || image.height < 8) return std::nullopt;
    try {
        const cv::Mat full = toBgr(image);
        const double scale = std::min(1.0, static_cast<double>(kWorkingSize) / std::max(image.width, image.height));
        cv::Mat small;
        if (scale < 1.0)
            cv::resize(full, small, cv::Size(), scale, scale, cv::INTER_AREA);
        else
            small = full.clone();
        // A faint fixed grain: with many identical colours GrabCut's colour
        // models degenerate and a flat picture takes half a minute.
        cv::Mat grain(small.size(), CV_16SC3), widened;
        cv::RNG(12345).fill(grain, cv::RNG::UNIFORM, -2, 3);
        small.convertTo(widened, CV_16SC3);
        widened += grain;
        widened.convertTo(small, CV_8UC3);  // saturating

        const int marginX = std::max(1, static_cast<int>(std::lround(small.cols * kMargin)));
        const int marginY = std::max(1, static_cast<int>(std::lround(small.rows * kMargin)));
        const cv::Rect rectangle(marginX, marginY, small.cols - 2 * marginX, small.rows - 2 * marginY);
        // Outside the rectangle is background, except below it: a subject
        // standing on the bottom edge (a portrait cut off at the chest) may
        // go on there, so that strip is only probably background.
        cv::Mat labels(small.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
        labels(cv::Rect(0, rectangle.br().y, small.cols, small.rows - rectangle.br().y)).setTo(cv::GC_PR_BGD);
        labels(rectangle).setTo(cv::GC_PR_FGD);
        cv::Mat background, foreground;
        cv::grabCut(small, labels, rectangle, background, foreground, kIterations, cv::GC_INIT_WITH_MASK);

        cv::Mat subject = (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);  // 255 or 0
        const double kept = cv::countNonZero(subject);
        if (kept < kLeastSubject * small.total() || kept > kMostOfRectangle * rectangle.area()) return std::nullopt;

        cv::Mat mask;
        if (scale < 1.0)
            cv::resize(subject, mask, full.size(), 0, 0, cv::INTER_LINEAR);
        else
            mask = subject;
        // Feather the edge over about 0.3 % of the longer side.
        const double sigma = std::max(1.0, 0.003 * std::max(image.width, image.height));
        cv::GaussianBlur(mask, mask, cv::Size(), sigma);

        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y)
            std::copy_n(mask.ptr<uchar>(y), image.width, alpha.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
        return alpha;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

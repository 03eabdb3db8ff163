// Text recognition of watched regions as the watches run it: pictures drawn
// with QPainter, prepared and read by Tesseract.

#include "Platform/Fake/FakeWindowCapture.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Services/Watch/PlatformWatchScreen.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>

namespace {

RasterImage picture(const QString& text, QColor ink, QColor ground, int width = 300, int height = 40) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(ground);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(6, 0, width - 12, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.end();
    RasterImage raster;
    raster.width = width;
    raster.height = height;
    raster.bands = 4;
    raster.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(raster.pixels.data() + static_cast<std::size_t>(y) * width * 4, image.constScanLine(y),
                    static_cast<std::size_t>(width) * 4);
    return raster;
}

TEST(WatchRecognitionTest, ReadsLabelsDarkOnLightAndLightOnDark) {
    FakeWindowList windows;
    FakeWindowCapture capture;
    FakeWorkspace workspace;
    TesseractTextRecognizer recognizer("en_US.UTF-8");
    PlatformWatchScreen screen(windows, capture, recognizer, workspace);
    if (recognizer.languages().empty()) GTEST_SKIP() << "no Tesseract trained data";

    const struct {
        const char* name;
        RasterImage image;
        const char* expected;
    } cases[] = {
        {"dark on light", picture("Build DONE", Qt::black, Qt::white), "Build DONE"},
        {"light on dark", picture("Build DONE", Qt::white, QColor(30, 30, 34)), "Build DONE"},
        {"grey on grey", picture("Upload 45%", QColor(60, 60, 60), QColor(200, 200, 200)), "Upload 45%"},
        {"blank", picture("", Qt::black, Qt::white), ""},
        {"blank and dark", picture("", Qt::white, QColor(20, 20, 20)), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(screen.recognizeText(c.image), c.expected) << c.name;
}

}  // namespace

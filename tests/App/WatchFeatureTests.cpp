// The region watches as the application builds them: what their text
// recognition reads.

#include "App/Features/WatchFeature.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppPaths.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// A line of text as a window would show it, dark on light.
RasterImage label(const QString& text) {
    QImage image(300, 40, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(6, 0, 288, 40), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.end();
    RasterImage raster;
    raster.width = image.width();
    raster.height = image.height();
    raster.bands = 4;
    raster.pixels.resize(static_cast<std::size_t>(image.sizeInBytes()));
    std::memcpy(raster.pixels.data(), image.constBits(), raster.pixels.size());
    return raster;
}

TEST(WatchFeatureTest, WatchesReadTurkishAsWellAsEnglish) {
    REQUIRE_COMPONENT(std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/tur.traineddata"),
                      "needs tesseract-ocr-tur (scripts/setup installs it)");
    // Pictures are drawn with Qt's fonts, which want an application; the
    // watches keep their files in a folder of the test's own.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "WatchFeatureTests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    TempFolder support("watch-feature");
    ::setenv(AppPaths::kSupportDirVariable, support.path().c_str(), 1);

    VirtualMainQueue queue;
    LiveActivityCenter activities(queue);
    FakeWindowList windows;
    FakeWorkspace workspace;
    FakeSessionEvents session;
    FakeSoundPlayer sounds;
    FakePrivacyAccess privacy;
    WatchFeature watches({queue, activities, windows, workspace, session, sounds, privacy, nullptr});

    // The words the watches' rules look for, with the letters English lacks.
    for (const char* word : {"başarılı", "tamamlandı", "Build DONE"})
        EXPECT_EQ(watches.screen().recognizeText(label(QString::fromUtf8(word))), word);
    ::unsetenv(AppPaths::kSupportDirVariable);
}

}  // namespace

// Clean mode's covers over a controller on a virtual clock and a fake grab:
// one cover per screen while on, the dots and the countdown, and a PNG (in
// <temp>/quick-png/).

#include "Platform/Fake/FakeInputGrab.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"

#include "Features/Quick/CleanModeOverlay.h"

#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = InputGrab::Event::Kind;

class CleanModeOverlayTest : public ::testing::Test {
protected:
    CleanModeOverlayTest() {
        access.accessibilityAccess = SessionAccess::granted;
        clean.setOverlays(&overlays);
    }

    VirtualMainQueue queue;
    FakePrivacyAccess access;
    FakeUserDefaults defaults;
    Permissions permissions{access, defaults, queue};
    FakeInputGrab grab;
    CleanModeController clean{queue, grab, permissions};
    QtCleanModeOverlays overlays{clean, queue};
};

TEST_F(CleanModeOverlayTest, CoversEveryScreenWhileOnAndShowsThePressesAndTheTimeLeft) {
    clean.start();
    ASSERT_EQ(overlays.windows().size(), static_cast<size_t>(QGuiApplication::screens().size()));
    CleanModeOverlay& cover = *overlays.windows().front();
    EXPECT_TRUE(cover.isVisible());
    EXPECT_EQ(cover.geometry(), QGuiApplication::screens().front()->geometry());
    EXPECT_TRUE(cover.windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(cover.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(cover.texts()[0], "Cleaning mode");
    EXPECT_EQ(cover.texts()[1], "Keyboard and mouse are locked. Press Esc 5 times to unlock.");
    EXPECT_EQ(cover.filledDots(), 0);

    grab.key(Kind::keyDown, 53);
    grab.key(Kind::keyDown, 53);
    queue.advance(61);
    EXPECT_EQ(cover.filledDots(), 2);
    EXPECT_EQ(cover.countdownText(), "Unlocks by itself in 3:59");

    QApplication::processEvents();
    const QImage image = RenderSupport::render(cover, Qt::white);
    const QString pictures = QDir::temp().filePath("quick-png");
    QDir().mkpath(pictures);
    image.save(pictures + "/clean-mode.png");
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    // Every line is readable on the black: its brightest ink has at least the
    // 4.5 : 1 contrast of body text (a grey of 118 or more).
    for (const ViewFit::PaintedText& text : ViewFit::paintedTexts(cover)) {
        const QRect ink = text.ink.toAlignedRect().intersected(image.rect());
        int brightest = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x) brightest = std::max(brightest, qGray(image.pixel(x, y)));
        EXPECT_GE(brightest, 118) << text.text.toStdString();
    }

    clean.stop();
    EXPECT_TRUE(overlays.windows().empty());
}

}  // namespace

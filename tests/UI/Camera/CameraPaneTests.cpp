// The mirror section's pane over the camera service with a fake camera and
// fake privacy answers: what each state shows, the buttons, stopping when
// the pane leaves the screen, the picture mirrored and filling its shape
// without bars; and the real Qt Multimedia backend on a machine without a
// camera, its video sink feeding the pane. PNGs of every state go to
// <temp>/camera-png/.
//
// Only the backend test makes Qt Multimedia's objects (a video sink loads
// the whole media stack, a few seconds under the sanitizers); the others
// hand frames to the preview the way the sink's signal does.

#include "Features/Camera/CameraPane.h"

#include "Platform/Fake/FakeCameraCapture.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Qt/Camera/QtCameraCapture.h"
#include "Platform/Qt/ModuleCameraCapture.h"
#include "Services/Camera/CameraService.h"
#include "UI/Components/ActivitySpinner.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/Support/TempFolder.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QtMultimedia/QCameraDevice>
#include <QDir>
#include <QLabel>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <gtest/gtest.h>

namespace {

using State = CameraService::State;

// A camera picture: the left half red, the right half blue.
QVideoFrame halfRedFrame(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixelColor(x, y, Qt::red);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), static_cast<size_t>(width) * 4);
    frame.unmap();
    return frame;
}

// Allocations made while it exists are not reported as leaks (this thread only).
struct ScopedLeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    ScopedLeakCheckPause() { __lsan_disable(); }
    ~ScopedLeakCheckPause() { __lsan_enable(); }
#endif
};

bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

class CameraPaneTest : public ::testing::Test {
protected:
    CameraPaneTest() { access.cameraAuthorization = AuthorizationStatus::authorized; }

    void process() {
        queue.runDue();
        QApplication::processEvents();
    }
    QImage look(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString folder = QDir::temp().filePath("camera-png");
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
        return image;
    }
    void reach(State state) { drive(camera, capture, state); }
    // Drives `service` over `fake` to `state`.
    void drive(CameraService& service, FakeCameraCapture& fake, State state) {
        switch (state) {
        case State::off: break;
        case State::starting: service.start(); break;
        case State::running:
            service.start();
            fake.finishStart(true);
            break;
        case State::denied:
            access.cameraAuthorization = AuthorizationStatus::denied;
            service.start();
            break;
        case State::unavailable:
            fake.hasCamera = false;
            service.start();
            break;
        }
        process();
        ASSERT_EQ(service.state.value(), state);
    }

    VirtualMainQueue queue;
    FakeCameraCapture capture;
    FakePrivacyAccess access;
    CameraService camera{queue, capture, access, {}};
};

TEST_F(CameraPaneTest, EachStateShowsItsOwnContent) {
    struct Case {
        State state;
        bool start, picture, spinner, denied, unavailable;
    };
    const Case cases[] = {
        {State::off, true, false, false, false, false},         {State::starting, false, true, true, false, false},
        {State::running, false, true, false, false, false},     {State::denied, false, false, false, true, false},
        {State::unavailable, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const std::string name(CameraService::toString(c.state));
        SCOPED_TRACE(name);
        FakeCameraCapture localCapture;
        access.cameraAuthorization = AuthorizationStatus::authorized;
        CameraService service(queue, localCapture, access, {});
        CameraPane pane(service, nullptr);
        pane.resize(360, 180);
        pane.show();
        drive(service, localCapture, c.state);
        EXPECT_EQ(pane.startButton()->isVisible(), c.start);
        EXPECT_EQ(pane.preview()->isVisible(), c.picture);
        EXPECT_EQ(pane.stopButton()->isVisible(), c.picture);
        EXPECT_EQ(pane.spinner()->isVisible(), c.spinner);
        EXPECT_EQ(pane.deniedBox()->isVisible(), c.denied);
        EXPECT_EQ(pane.unavailableLabel()->isVisible(), c.unavailable);
        look(pane, QString::fromStdString("camera-" + name));
        pane.hide();
    }
}

TEST_F(CameraPaneTest, TextsButtonsAndPlaces) {
    CameraPane pane(camera, nullptr);
    pane.resize(360, 180);
    pane.show();
    process();
    EXPECT_EQ(pane.startButton()->text(), "Start Camera");
    // Centred in the pane.
    EXPECT_EQ(pane.startButton()->geometry().center(), pane.rect().center());
    pane.startButton()->click();
    process();
    EXPECT_EQ(camera.state.value(), State::starting);
    // The stop button in the top-trailing corner, 6 points in; the spinner in the middle.
    const QRect stop = pane.stopButton()->geometry();
    EXPECT_EQ(stop.topRight(), QPoint(360 - 1 - CameraPane::stopButtonInset, CameraPane::stopButtonInset));
    EXPECT_EQ(pane.stopButton()->label(), "Stop Camera");
    EXPECT_EQ(pane.stopButton()->systemImage(), "stop.fill");
    EXPECT_EQ(pane.spinner()->geometry().center(), pane.rect().center());
    EXPECT_TRUE(pane.spinner()->isTurning());
    pane.stopButton()->click();
    EXPECT_EQ(camera.state.value(), State::off);
    EXPECT_FALSE(pane.spinner()->isTurning());

    // Refused: the way to the settings, which opens them at the camera.
    access.cameraAuthorization = AuthorizationStatus::denied;
    pane.startButton()->click();
    process();
    const auto labels = pane.deniedBox()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), "Camera access is off");
    EXPECT_EQ(pane.settingsButton()->text(), "Open Settings");
    pane.settingsButton()->click();
    EXPECT_EQ(access.calls.back(), "openSettings:Privacy_Camera");
    EXPECT_EQ(pane.unavailableLabel()->text(), "No camera available");

    // Without a settings application the button is not offered.
    access.settingsAvailable = false;
    CameraPane bare(camera, nullptr);
    bare.resize(360, 180);
    bare.show();
    process();
    EXPECT_FALSE(pane.settingsButton()->isHidden());
    EXPECT_TRUE(bare.settingsButton()->isHidden());
}

// On a computer without a camera the section says so as it opens, with no
// button to press; plugged in, the next opening offers the camera.
TEST_F(CameraPaneTest, WithoutACameraThePaneSaysSoAndOffersNothingToStart) {
    access.cameraPresent = false;
    CameraPane pane(camera, nullptr);
    pane.resize(360, 180);
    pane.show();
    process();
    look(pane, QStringLiteral("camera-none"));
    EXPECT_TRUE(pane.unavailableLabel()->isVisible());
    EXPECT_EQ(pane.unavailableLabel()->text(), "No camera available");
    EXPECT_FALSE(pane.startButton()->isVisible());
    EXPECT_TRUE(capture.calls.empty());

    pane.hide();
    access.cameraPresent = true;
    pane.show();
    process();
    EXPECT_TRUE(pane.startButton()->isVisible());
    EXPECT_FALSE(pane.unavailableLabel()->isVisible());
}

TEST_F(CameraPaneTest, LeavingTheScreenStopsTheCamera) {
    {
        CameraPane pane(camera, nullptr);
        pane.resize(360, 180);
        pane.show();
        reach(State::running);
        pane.hide();
        EXPECT_EQ(camera.state.value(), State::off);
        EXPECT_FALSE(capture.isRunning());
        pane.show();
        process();
        EXPECT_TRUE(pane.startButton()->isVisible());  // "Start Camera" again
        reach(State::running);
    }  // destroyed while on screen
    EXPECT_EQ(camera.state.value(), State::off);
}

TEST_F(CameraPaneTest, ThePictureIsMirroredAndFillsItsShapeWithoutBars) {
    CameraPane pane(camera, nullptr);
    pane.show();
    reach(State::running);
    pane.preview()->setFrame(halfRedFrame(640, 480).toImage());
    process();
    ASSERT_FALSE(pane.preview()->image().isNull());

    // Wide pane: top and bottom of the picture are cut; tall pane: its sides.
    for (const QSize size : {QSize(360, 120), QSize(120, 300)}) {
        SCOPED_TRACE(size.width());
        pane.resize(size);
        process();
        const QImage image = look(pane, QStringLiteral("camera-frame-%1x%2").arg(size.width()).arg(size.height()));
        const double w = size.width(), h = size.height(), mid = h / 2;
        // The camera's left (red) is on the right.
        EXPECT_TRUE(isBlue(RenderSupport::at(image, w * 0.25, mid)));
        EXPECT_TRUE(isRed(RenderSupport::at(image, w * 0.75, mid)));
        // Picture right up to every edge: no bars.
        for (const QPointF p : {QPointF(w * 0.25, 1), QPointF(w * 0.25, h - 2), QPointF(1, mid), QPointF(w - 2, mid)})
            EXPECT_TRUE(isRed(RenderSupport::at(image, p.x(), p.y())) || isBlue(RenderSupport::at(image, p.x(), p.y())))
                << p.x() << "," << p.y();
        // Rounded corners: the very corner is left out.
        EXPECT_EQ(RenderSupport::at(image, 0.5, 0.5), QColor(Qt::black));
    }
    // The empty picture the backend sends at a start clears the old one.
    pane.preview()->setFrame(QImage());
    EXPECT_TRUE(pane.preview()->image().isNull());
}

TEST(CameraBackend, WithoutACameraTheRealBackendEndsInNoCameraAvailable) {
    // Qt Multimedia keeps its sound-server connection (libpulse) for the
    // life of the process; the leak checker cannot see past libpulse to tell.
    [[maybe_unused]] ScopedLeakCheckPause pause;  // empty without the sanitizers
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    VirtualMainQueue queue;
    std::function<void(const QImage&)> shown;
    QtCameraCapture capture(10, [&](const QImage& frame) {
        if (shown) shown(frame);
    });
    FakePrivacyAccess access;  // nothing refused, nothing found: as on a machine without /dev/video*
    CameraService camera(queue, capture, access, {});
    CameraPane pane(camera, [&](std::function<void(const QImage&)> handler) {
        shown = std::move(handler);
        return Cancellable([&] { shown = nullptr; });
    });
    pane.resize(360, 180);
    pane.show();
    pane.startButton()->click();
    queue.runDue();
    QApplication::processEvents();
    EXPECT_EQ(camera.state.value(), State::unavailable);
    EXPECT_TRUE(pane.unavailableLabel()->isVisible());
    EXPECT_FALSE(capture.isRunning());
    // The sink's pictures reach the pane's preview.
    capture.videoSink()->setVideoFrame(halfRedFrame(64, 48));
    QApplication::processEvents();
    EXPECT_EQ(pane.preview()->image().size(), QSize(64, 48));
}

// Without its module (Qt Multimedia) the camera is unavailable: the pane
// says so after a start, and the cause is logged once.
TEST(CameraBackend, WithoutItsModuleTheCameraEndsInNoCameraAvailable) {
    TempFolder folder;
    LogCapture log;
    VirtualMainQueue queue;
    ModuleCameraCapture::Module module(folder / CameraModuleEntry::kFileName, "The camera");
    ModuleCameraCapture capture(10, module);
    FakePrivacyAccess access;
    CameraService camera(queue, capture, access, {});
    CameraPane pane(camera,
                    [&](std::function<void(const QImage&)> handler) { return capture.frames(std::move(handler)); });
    pane.resize(360, 180);
    pane.show();
    pane.startButton()->click();
    queue.runDue();
    QApplication::processEvents();
    EXPECT_EQ(camera.state.value(), State::unavailable);
    EXPECT_TRUE(pane.unavailableLabel()->isVisible());
    EXPECT_FALSE(capture.isRunning());
    camera.start();  // asked again: no second line
    queue.runDue();
    EXPECT_EQ(camera.state.value(), State::unavailable);
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.message.find("is unavailable") != std::string::npos) lines.push_back(record.message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0].rfind("The camera is unavailable: cannot load " + (folder / CameraModuleEntry::kFileName).string(), 0),
        0u)
        << lines[0];
}

// The section as the island shows it in every state, at every size.
TEST_F(CameraPaneTest, GalleryEveryStateFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-camera-gallery");
    LiveActivityCenter center(queue);
    // Every state's service lives until the end: a view of the last one may still be shown.
    std::vector<std::unique_ptr<FakeCameraCapture>> captures;
    std::vector<std::unique_ptr<CameraService>> services;
    SectionGallery gallery({registry, center, queue, settings, [this] { process(); }});
    for (State state : {State::off, State::starting, State::running, State::denied, State::unavailable}) {
        const std::string name(CameraService::toString(state));
        SCOPED_TRACE(name);
        access.cameraAuthorization = AuthorizationStatus::authorized;
        captures.push_back(std::make_unique<FakeCameraCapture>());
        services.push_back(
            std::make_unique<CameraService>(queue, *captures.back(), access, std::vector<Publisher<bool>>{}));
        CameraSectionViews::registerViews(registry, *services.back(), nullptr);
        drive(*services.back(), *captures.back(), state);
        gallery.expectFits("camera", "camera-" + name);
    }
}

}  // namespace

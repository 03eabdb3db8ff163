#pragma once

// The camera through Qt Multimedia (GStreamer on Linux): the default video
// input in a capture session whose pictures go to videoSink(), and from there
// as images to the `frames` handler. A start is answered when the camera
// becomes active, reports an error, or after `startTimeout` seconds without
// either (then it is stopped again). Built into the camera module
// (libKorvidCamera.so, see ModuleCameraCapture), so the program maps Qt
// Multimedia only once the camera is first needed; GStreamer comes with the
// first camera. Create and use on the GUI thread.

#include "Platform/CameraCapture.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

class QtCameraCapture final : public CameraCapture {
public:
    // `frames` receives every picture, and an empty one at every start.
    explicit QtCameraCapture(double startTimeout = 10, std::function<void(const QImage&)> frames = {});
    ~QtCameraCapture() override;
    QtCameraCapture(const QtCameraCapture&) = delete;
    QtCameraCapture& operator=(const QtCameraCapture&) = delete;

    bool configure() override;
    void start(std::function<void(bool running)> done) override;
    void stop() override;
    bool isRunning() const override;

    // Where the pictures arrive (made on the first call); an empty picture
    // is sent at every start, so an old one is never shown again.
    QVideoSink* videoSink();

private:
    void answer(bool running);

    const std::function<void(const QImage&)> frames_;
    QObject context_;
    QTimer deadline_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    std::vector<std::function<void(bool)>> waiting_;
};

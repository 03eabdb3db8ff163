#pragma once

// The camera through Qt Multimedia (GStreamer on Linux): the default video
// input in a capture session whose pictures go to videoSink(), where the
// view layer reads them. A start is answered when the camera becomes active,
// reports an error, or after `startTimeout` seconds without either (then it
// is stopped again). Create and use on the GUI thread.

#include "Platform/CameraCapture.h"

#include <QMediaCaptureSession>
#include <QObject>
#include <QTimer>
#include <QVideoSink>

#include <memory>
#include <vector>

class QCamera;

class QtCameraCapture final : public CameraCapture {
public:
    explicit QtCameraCapture(double startTimeout = 10);
    ~QtCameraCapture() override;
    QtCameraCapture(const QtCameraCapture&) = delete;
    QtCameraCapture& operator=(const QtCameraCapture&) = delete;

    bool configure() override;
    void start(std::function<void(bool running)> done) override;
    void stop() override;
    bool isRunning() const override;

    // Where the pictures arrive; an empty picture is sent at every start,
    // so an old one is never shown again.
    QVideoSink* videoSink() { return &sink_; }

private:
    void answer(bool running);

    QObject context_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QCamera> camera_;
    QTimer deadline_;
    std::vector<std::function<void(bool)>> waiting_;
};

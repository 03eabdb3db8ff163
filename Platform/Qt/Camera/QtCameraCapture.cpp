#include "Platform/Qt/Camera/QtCameraCapture.h"

#include "IslandCore/Camera/CameraSupport.h"
#include "Platform/Log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

QtCameraCapture::QtCameraCapture(double startTimeout, std::function<void(const QImage&)> frames)
    : frames_(std::move(frames)) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(static_cast<int>(startTimeout * 1000));
    QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] {
        Log::app().error("camera: did not start within %d ms", deadline_.interval());
        if (camera_) camera_->stop();
        answer(false);
    });
}

QtCameraCapture::~QtCameraCapture() {
    if (camera_) camera_->stop();
    if (session_) session_->setCamera(nullptr);
}

QVideoSink* QtCameraCapture::videoSink() {
    if (!sink_) {
        sink_ = std::make_unique<QVideoSink>();
        if (frames_)
            QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, &context_, [this](const QVideoFrame& frame) {
                frames_(frame.isValid() ? frame.toImage() : QImage());
            });
    }
    return sink_.get();
}

bool QtCameraCapture::configure() {
    if (camera_) return true;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) return false;
    auto camera = std::make_unique<QCamera>(device);
    if (camera->error() != QCamera::NoError) {
        Log::app().error("camera: %{public}s", camera->errorString().toStdString());
        return false;
    }
    std::vector<CameraSupport::VideoFormat> formats;
    const auto offered = device.videoFormats();
    for (const auto& format : offered)
        formats.push_back({format.resolution().width(), format.resolution().height(), format.maxFrameRate()});
    if (const auto index = CameraSupport::mediumFormat(formats))
        camera->setCameraFormat(offered.at(static_cast<qsizetype>(*index)));

    QObject::connect(camera.get(), &QCamera::activeChanged, &context_, [this](bool active) {
        if (active) answer(true);
    });
    QObject::connect(camera.get(), &QCamera::errorOccurred, &context_, [this](QCamera::Error, const QString& message) {
        Log::app().error("camera: %{public}s", message.toStdString());
        answer(false);
    });
    camera_ = std::move(camera);
    session_ = std::make_unique<QMediaCaptureSession>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(videoSink());
    return true;
}

void QtCameraCapture::start(std::function<void(bool)> done) {
    if (!camera_) {
        QTimer::singleShot(0, &context_, [done = std::move(done)] { done(false); });
        return;
    }
    if (camera_->isActive()) {
        QTimer::singleShot(0, &context_, [done = std::move(done)] { done(true); });
        return;
    }
    waiting_.push_back(std::move(done));
    videoSink()->setVideoFrame(QVideoFrame());
    deadline_.start();
    camera_->start();
}

void QtCameraCapture::stop() {
    if (camera_) camera_->stop();
    // Answered on a later turn: the caller is in the middle of stopping.
    if (!waiting_.empty()) QTimer::singleShot(0, &context_, [this] { answer(false); });
}

bool QtCameraCapture::isRunning() const { return camera_ && camera_->isActive(); }

void QtCameraCapture::answer(bool running) {
    deadline_.stop();
    auto waiting = std::exchange(waiting_, {});
    for (auto& done : waiting) done(running);
}

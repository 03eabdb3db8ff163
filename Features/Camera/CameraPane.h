#pragma once

// The mirror section's pane: "Start Camera" while off; the camera picture
// (mirror-inverted, filling a rounded rectangle and cropped rather than
// letterboxed) with a stop button while starting or running, a spinner over
// it while starting; the way to the privacy settings when access is refused;
// "No camera available" on a computer without a camera (looked for whenever
// the pane is shown) and when the camera does not start. Leaving the screen
// stops the camera.

#include "Platform/Cancellable.h"
#include "Services/Camera/CameraService.h"
#include "UI/Components/HoverButton.h"

#include <QImage>
#include <QWidget>

#include <functional>

class ActivitySpinner;
class FeatureRegistry;
class IconButton;
class QLabel;
class ToolbarTextButton;

// Where the camera's pictures come from: given a handler, calls it with every
// picture (an empty one at every start) until the answered handle goes.
using CameraFrames = std::function<Cancellable(std::function<void(const QImage&)> handler)>;

// The camera picture: the latest frame, mirrored and aspect-filled, clipped
// to a rounded rectangle; the control colour until a frame arrives.
class CameraPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12;

    explicit CameraPreview(QWidget* parent = nullptr);
    // Follows the pictures of `frames` (none: stays empty).
    void setSource(const CameraFrames& frames);
    // The picture to show; an empty one clears it.
    void setFrame(const QImage& frame);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    Cancellable source_;
};

// "Start Camera" with the camera symbol on a capsule.
class CameraStartButton : public HoverButton {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 8;
    static constexpr int symbolSpacing = 6;

    CameraStartButton(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CameraPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int stopButtonInset = 6;

    // `frames`: where the camera's pictures arrive (may be null).
    CameraPane(CameraService& camera, const CameraFrames& frames, QWidget* parent = nullptr);
    ~CameraPane() override;

    CameraStartButton* startButton() const { return start_; }
    CameraPreview* preview() const { return preview_; }
    ActivitySpinner* spinner() const { return spinner_; }
    IconButton* stopButton() const { return stop_; }
    QWidget* deniedBox() const { return denied_; }
    ToolbarTextButton* settingsButton() const { return settings_; }
    QLabel* unavailableLabel() const { return unavailable_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply(CameraService::State state);
    void place();

    CameraService& camera_;
    CameraStartButton* start_;
    CameraPreview* preview_;
    ActivitySpinner* spinner_;
    IconButton* stop_;
    QWidget* denied_;
    ToolbarTextButton* settings_;
    QLabel* unavailable_;
    Cancellable subscription_;
};

namespace CameraSectionViews {
// Registers the section's view factory over `camera`; App/ calls it once at
// start-up with where the camera's pictures arrive, asked for when a pane is
// made.
void registerViews(FeatureRegistry& registry, CameraService& camera, CameraFrames frames);
}  // namespace CameraSectionViews

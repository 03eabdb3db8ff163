#pragma once

// The camera the mirror section shows: the default video input, set up once
// for a medium-sized picture, then started and stopped as often as needed.
// Where the pictures go is the backend's business (the view layer follows
// the Qt backend's frames).
//
// Backends: ModuleCameraCapture (Platform/Qt; QtCameraCapture with Qt
// Multimedia, in the camera module) in the application,
// FakeCameraCapture in tests. Main thread only.

#include <functional>

class CameraCapture {
public:
    virtual ~CameraCapture() = default;

    // Takes the default camera; false when there is none or it cannot be
    // used. Called until it succeeds once; afterwards the camera is kept.
    virtual bool configure() = 0;
    // Starts the configured camera; `done` runs once, on the main queue, with
    // whether it runs (false also for a start that a stop() overtook).
    virtual void start(std::function<void(bool running)> done) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

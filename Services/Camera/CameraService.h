#pragma once

// The camera of the mirror section: asks for access, starts and stops the
// one camera and publishes what the pane shows. The camera runs only after
// start(); it is stopped by stop(), and by the stop triggers (the machine
// going to sleep, the screen locking), which are watched from a start that
// got as far as the camera until the next stop. Main queue only.
//
//   CameraService camera(queue, capture, privacy, {session.sleepChanges()});
//   camera.checkForCamera();         // the pane shows: unavailable without one
//   camera.start();                  // the pane's "Start Camera"
//   camera.state.value();            // starting, then running or unavailable

#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Publisher.h"
#include "Platform/Published.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CameraCapture;
class MainQueue;
class PrivacyAccess;

class CameraService {
public:
    enum class State { off, starting, running, denied, unavailable };

    // `stopTriggers`: each true they send stops the camera.
    CameraService(MainQueue& queue, CameraCapture& capture, PrivacyAccess& access,
                  std::vector<Publisher<bool>> stopTriggers);
    // Leaves a running camera stopped.
    ~CameraService();
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;

    Published<State> state{State::off};

    // Asks for access when it was never answered, then starts the camera.
    // The answer to the question is acted on whatever happened meanwhile.
    void start();
    // Looks whether the computer has a camera at all: off turns unavailable
    // without one, and the unavailable this set turns off again once there
    // is one. Nothing else changes: a camera that failed to start stays
    // unavailable.
    void checkForCamera();
    // Stops the camera (off) when it runs or is starting, and stops watching
    // the triggers; off, denied and unavailable otherwise stay as they are.
    void stop();

    // The desktop's privacy settings at the camera, where it has an
    // application for them; canOpenPrivacySettings() says whether.
    bool canOpenPrivacySettings() const;
    void openPrivacySettings();

    bool isWatchingStopTriggers() const { return !watching_.empty(); }

    static std::string_view toString(State state);

private:
    void run();
    void watchStopTriggers();

    MainQueue& queue_;
    CameraCapture& capture_;
    PrivacyAccess& access_;
    std::vector<Publisher<bool>> stopTriggers_;
    std::vector<Cancellable> watching_;
    bool configured_ = false;
    // Unavailable because checkForCamera() found no camera.
    bool noCamera_ = false;
    // Counts stops, so a start that one overtook knows it.
    uint64_t stops_ = 0;
    AliveToken alive_;
};

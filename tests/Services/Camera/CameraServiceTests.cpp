// The camera service against a fake camera, fake privacy answers and fake
// stop triggers on the virtual clock: the way to each state, what stop()
// does from each, the access question, a start that a stop overtook, and
// the sleep and lock triggers.

#include "Services/Camera/CameraService.h"

#include "Platform/Fake/FakeCameraCapture.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Subject.h"
#include "Services/Camera/CameraModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using State = CameraService::State;
using Calls = std::vector<std::string>;

class CameraServiceTest : public ::testing::Test {
protected:
    CameraServiceTest() { access.cameraAuthorization = AuthorizationStatus::authorized; }

    // start() and everything it posted.
    void startNow() {
        camera.start();
        queue.runDue();
    }
    State state() const { return camera.state.value(); }

    VirtualMainQueue queue;
    FakeCameraCapture capture;
    FakePrivacyAccess access;
    Subject<bool> sleep;
    Subject<bool> lock;
    CameraService camera{queue, capture, access, {sleep.publisher(), lock.publisher()}};
};

TEST_F(CameraServiceTest, StartRunsTheCameraAndStopTurnsItOffOnce) {
    std::vector<State> seen;
    auto watch = camera.state.publisher().sink([&](State s) { seen.push_back(s); });
    startNow();
    EXPECT_EQ(state(), State::starting);
    EXPECT_TRUE(camera.isWatchingStopTriggers());
    capture.finishStart(true);
    EXPECT_EQ(state(), State::running);

    camera.stop();
    EXPECT_EQ(state(), State::off);
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(camera.isWatchingStopTriggers());
    camera.stop();  // nothing left to do
    EXPECT_EQ(capture.calls, (Calls{"configure", "start", "stop"}));
    EXPECT_EQ(seen, (std::vector<State>{State::off, State::starting, State::running, State::off}));

    // A later start keeps the camera it took: it is only started again.
    startNow();
    capture.finishStart(true);
    EXPECT_EQ(state(), State::running);
    EXPECT_EQ(capture.calls, (Calls{"configure", "start", "stop", "start"}));
}

TEST_F(CameraServiceTest, RefusalsAndMissingCamerasEndWhereStopCannotChangeThem) {
    struct Case {
        const char* name;
        int64_t status;
        bool hasCamera;
        bool startRuns;
        State expected;
        Calls captureCalls;
        bool watched;  // the triggers are watched from a start that reached the camera
    };
    const Case cases[] = {
        {"denied", AuthorizationStatus::denied, true, true, State::denied, {}, false},
        {"restricted", AuthorizationStatus::restricted, true, true, State::denied, {}, false},
        {"no camera", AuthorizationStatus::authorized, false, true, State::unavailable, {"configure"}, false},
        {"did not start",
         AuthorizationStatus::authorized,
         true,
         false,
         State::unavailable,
         {"configure", "start"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCameraCapture caseCapture;
        caseCapture.hasCamera = c.hasCamera;
        access.cameraAuthorization = c.status;
        CameraService caseCamera(queue, caseCapture, access, {sleep.publisher()});
        caseCamera.start();
        queue.runDue();
        if (caseCapture.waitingStarts() > 0) caseCapture.finishStart(c.startRuns);
        EXPECT_EQ(caseCamera.state.value(), c.expected);
        EXPECT_EQ(caseCamera.isWatchingStopTriggers(), c.watched);
        caseCamera.stop();
        EXPECT_EQ(caseCamera.state.value(), c.expected);
        EXPECT_EQ(caseCapture.calls, c.captureCalls);
        EXPECT_FALSE(caseCamera.isWatchingStopTriggers());
    }
}

// Without a camera nothing is offered to start; once one is plugged in the
// next look offers it again. A look never touches a camera that runs, one
// refused, or one that failed to start although it is there.
TEST_F(CameraServiceTest, ALookForTheCameraTellsWhetherThereIsOneToStart) {
    access.cameraPresent = false;
    camera.checkForCamera();
    EXPECT_EQ(state(), State::unavailable);
    camera.checkForCamera();
    EXPECT_EQ(state(), State::unavailable);
    access.cameraPresent = true;
    camera.checkForCamera();
    EXPECT_EQ(state(), State::off);
    EXPECT_TRUE(capture.calls.empty()) << "a look takes no camera";

    startNow();
    capture.finishStart(true);
    access.cameraPresent = false;  // its node is gone, the running camera stays
    camera.checkForCamera();
    EXPECT_EQ(state(), State::running);
    camera.stop();

    // There, but it does not start: the look does not offer it again.
    access.cameraPresent = true;
    FakeCameraCapture broken;
    broken.hasCamera = false;
    CameraService other(queue, broken, access, {});
    other.start();
    queue.runDue();
    ASSERT_EQ(other.state.value(), State::unavailable);
    other.checkForCamera();
    EXPECT_EQ(other.state.value(), State::unavailable);

    access.cameraAuthorization = AuthorizationStatus::denied;
    CameraService refused(queue, capture, access, {});
    refused.start();
    access.cameraPresent = false;
    refused.checkForCamera();
    EXPECT_EQ(refused.state.value(), State::denied);
}

TEST_F(CameraServiceTest, AnUnansweredQuestionIsAskedAndItsAnswerActedOnEvenAfterAStop) {
    access.cameraAuthorization = AuthorizationStatus::notDetermined;
    camera.start();
    EXPECT_EQ(state(), State::starting);
    EXPECT_EQ(access.calls, (Calls{"requestCameraAccess"}));
    // "Stop Camera" while the question is open…
    camera.stop();
    EXPECT_EQ(state(), State::off);
    // …and then a yes: the camera starts all the same.
    access.cameraAuthorization = AuthorizationStatus::authorized;
    queue.runDue();
    EXPECT_EQ(state(), State::starting);
    capture.finishStart(true);
    EXPECT_EQ(state(), State::running);

    // A no ends in denied.
    FakeCameraCapture other;
    CameraService refused(queue, other, access, {});
    access.cameraAuthorization = AuthorizationStatus::notDetermined;
    refused.start();
    access.cameraAuthorization = AuthorizationStatus::denied;
    queue.runDue();
    EXPECT_EQ(refused.state.value(), State::denied);
    EXPECT_TRUE(other.calls.empty());

    // Nothing refused and nothing found (a machine without a camera): unavailable.
    FakeCameraCapture none;
    none.hasCamera = false;
    CameraService missing(queue, none, access, {});
    access.cameraAuthorization = AuthorizationStatus::notDetermined;
    missing.start();
    queue.runDue();
    EXPECT_EQ(missing.state.value(), State::unavailable);
}

TEST_F(CameraServiceTest, AStartOvertakenByAStopIsStoppedAndStaysOff) {
    capture.stopAnswersWaitingStarts = false;  // the camera's answer is already on its way
    startNow();
    camera.stop();
    EXPECT_EQ(state(), State::off);
    capture.finishStart(true);  // the camera got going after all
    EXPECT_EQ(state(), State::off);
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(capture.calls, (Calls{"configure", "start", "stop", "stop"}));
}

TEST_F(CameraServiceTest, SleepAndLockStopTheCameraAndAreWatchedOncePerRun) {
    for (Subject<bool>* trigger : {&sleep, &lock}) {
        startNow();
        startNow();  // a second start registers nothing more
        capture.finishStart(true);
        EXPECT_EQ(sleep.subscriberCount(), 1u);
        EXPECT_EQ(lock.subscriberCount(), 1u);
        trigger->send(false);  // waking up, unlocking: nothing
        queue.runDue();
        EXPECT_EQ(state(), State::running);
        trigger->send(true);
        queue.runDue();
        EXPECT_EQ(state(), State::off);
        EXPECT_FALSE(capture.isRunning());
        EXPECT_EQ(sleep.subscriberCount(), 0u);
        EXPECT_EQ(lock.subscriberCount(), 0u);
    }
    // Not watched while off.
    sleep.send(true);
    queue.runDue();
    EXPECT_EQ(state(), State::off);
}

TEST_F(CameraServiceTest, TheModuleStopsItsCameraWhenDeactivated) {
    CameraModule module(camera);
    startNow();
    capture.finishStart(true);
    module.setActive(true);
    EXPECT_EQ(state(), State::running);
    module.setActive(false);
    EXPECT_EQ(state(), State::off);
    module.setActive(false);
    EXPECT_EQ(capture.calls, (Calls{"configure", "start", "stop"}));
}

TEST_F(CameraServiceTest, PrivacySettingsOpenAtTheCamera) {
    EXPECT_TRUE(camera.canOpenPrivacySettings());
    camera.openPrivacySettings();
    EXPECT_EQ(access.calls, (Calls{"openSettings:Privacy_Camera"}));
    access.settingsAvailable = false;
    EXPECT_FALSE(camera.canOpenPrivacySettings());
}

}  // namespace

#pragma once

// The mirror section: the camera through Qt Multimedia (loaded from its
// module when the camera is first configured), asked about through the
// desktop's privacy access and stopped when the machine goes to sleep or the
// screen locks; its module stops it as the section leaves the island, and its
// view draws the capture's pictures.
//
//   CameraFeature camera({mainQueue, privacy, sessionEvents});

#include "App/Features/Feature.h"
#include "Platform/Qt/ModuleCameraCapture.h"
#include "Services/Camera/CameraService.h"

class MainQueue;
class PrivacyAccess;
class SessionEvents;

class CameraFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        PrivacyAccess& privacy;
        SessionEvents& session;
    };

    explicit CameraFeature(Backends backends);
    CameraFeature(const CameraFeature&) = delete;
    CameraFeature& operator=(const CameraFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    CameraService& camera() { return camera_; }

private:
    ModuleCameraCapture capture_;
    CameraService camera_;
};

#pragma once

// The local API as the application runs it: the epoll listener, the /proc
// caller lookup, the Qt consent window, the activities in the live-activity
// centre, and the server (reporting the version the project declares). It
// listens from start() on while the "APIEnabled" setting is on; the API
// settings page calls applyEnabledSetting() again after the switch changes.
// Its step of the quit stops the server and removes api.json.
//
//   APIFeature api({mainQueue, settings, liveActivities, workspace, sounds, APIMusic::over(nowPlaying),
//                   APIShelf::over(shelfService)});

#include "App/Features/Feature.h"
#include "Features/API/QtConsentPresenter.h"
#include "Platform/Linux/EpollHTTPListener.h"
#include "Platform/Linux/ProcCallerLookup.h"
#include "Services/API/APIServer.h"

#include <filesystem>
#include <memory>

class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class SoundPlayer;
class Workspace;

class APIFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        SoundPlayer& sounds;  // the activities' alert sounds
        // Null stands for a service the application does not run.
        std::unique_ptr<APIMusic> music;
        std::unique_ptr<APIShelf> shelf;
    };

    explicit APIFeature(Backends backends);

    // Listens as the "APIEnabled" setting says.
    void start() override { server_.applyEnabledSetting(); }
    // Stops listening and removes api.json.
    void stop() override { server_.stop(); }

    APIServer& server() { return server_; }

private:
    EpollHTTPListener listener_;
    ProcCallerLookup callers_;
    QtConsentPresenter presenter_;
    APIConsent consent_;
    std::unique_ptr<APIMusic> music_;
    std::unique_ptr<APIShelf> shelf_;
    APIActivities activities_;
    APIServer server_;
};

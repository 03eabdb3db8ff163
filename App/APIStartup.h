#pragma once

// The local API as the application runs it: the epoll listener, the /proc
// caller lookup, the Qt consent window, the activities in the shared
// live-activity centre, and the server (reporting the version the project
// declares), installed as APIServer::shared() while this object lives. Start-up calls applyEnabledSetting() (or
// start(7419) / stop() as the "APIEnabled" setting says); the API settings
// page does the same after the switch changes. Destroying it stops the
// server and removes api.json.
//
//   APIStartup api(mainQueue, settings, liveActivities, workspace, APIMusic::over(nowPlaying),
//                  APIShelf::over(ShelfService::shared()));
//   api.applyEnabledSetting();

#include "Features/API/QtConsentPresenter.h"
#include "Platform/Linux/EpollHTTPListener.h"
#include "Platform/Linux/ProcCallerLookup.h"
#include "Platform/SharedInstance.h"
#include "Platform/SoundPlayer.h"
#include "Services/API/APIServer.h"

#include <filesystem>
#include <memory>
#include <string_view>

class SettingsStore;

class APIStartup {
public:
    // A null music or shelf adapter stands for a service the application does not run.
    APIStartup(MainQueue& queue, SettingsStore& settings, LiveActivityCenter& centre, Workspace& workspace,
               std::unique_ptr<APIMusic> music, std::unique_ptr<APIShelf> shelf);
    ~APIStartup();
    APIStartup(const APIStartup&) = delete;
    APIStartup& operator=(const APIStartup&) = delete;

    void applyEnabledSetting() { server_.applyEnabledSetting(); }
    void start(uint16_t port = APIServer::kFirstPort) { server_.start(port); }
    void stop() { server_.stop(); }
    APIServer& server() { return server_; }

    // The folder of the command-line client: the folder of the running program.
    static std::filesystem::path helpersFolder();

private:
    // Alert sounds go to the sound player installed at the moment of playing.
    struct SharedSoundPlayer final : SoundPlayer {
        void play(std::string_view name) override { SoundPlayer::shared().play(name); }
    };

    SharedSoundPlayer sounds_;
    EpollHTTPListener listener_;
    ProcCallerLookup callers_;
    QtConsentPresenter presenter_;
    APIConsent consent_;
    std::unique_ptr<APIMusic> music_;
    std::unique_ptr<APIShelf> shelf_;
    APIActivities activities_;
    APIServer server_;
    ScopedShared<APIServer> shared_;
};

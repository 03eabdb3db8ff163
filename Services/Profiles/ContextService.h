#pragma once

// Samples the user's situation into one published ContextSnapshot: the
// frontmost application (by desktop-file id), meetings, microphone, camera,
// media, power and displays. Every trigger re-samples everything and
// publishes a new snapshot (consumers detect changes themselves): an
// application switch, a screen change, a battery reading, a now-playing
// change, an agenda reload, the default microphone starting or stopping,
// a camera opened or closed, and, while asked for, a tick every minute.
// Main queue only.
//
//   ContextService context(sources);
//   context.start();
//   context.snapshot.value().micInUse;

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Music/MediaKind.h"
#include "IslandCore/Profiles/ContextSnapshot.h"
#include "IslandCore/Utilities/BatteryReading.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <optional>
#include <string>
#include <vector>

class AudioHardware;
class CameraActivity;
class DesktopActivity;
class MainQueue;
class Screens;
class SettingsStore;
class Workspace;

class ContextService {
public:
    struct Sources {
        MainQueue& queue;
        // "CalendarLeadMinutes": how soon counts as soon.
        SettingsStore& settings;
        DesktopActivity& desktop;
        // Names the frontmost window's application.
        Workspace& workspace;
        // The default source's running state is the microphone's use.
        AudioHardware& audio;
        CameraActivity& cameras;
        Screens& screens;
        // Upstream services; a missing one reads as no reading (on AC), no
        // events and nothing playing.
        std::optional<Publisher<std::optional<BatteryReading>>> battery;
        std::optional<Publisher<std::vector<AgendaEvent>>> events;
        std::optional<Publisher<MediaKind>> mediaKind;
        // Whether the now-playing source is present and playing.
        std::optional<Publisher<bool>> playing;
    };

    explicit ContextService(Sources sources);
    ~ContextService();
    ContextService(const ContextService&) = delete;
    ContextService& operator=(const ContextService&) = delete;

    // At creation: no frontmost application, on AC, nothing else; `now` is
    // the creation time.
    Published<ContextSnapshot> snapshot;

    // Installs every observation once, then samples. Later calls do nothing.
    void start();
    bool isStarted() const { return started_; }
    // Samples now and publishes the snapshot.
    void refresh();
    // Starts or stops the minute tick (60 s, 10 s tolerance); one at most.
    void setNeedsMinuteTicks(bool needed);
    bool isTicking() const { return ticking_; }

private:
    void later();
    void audioChanged();

    Sources sources_;
    bool started_ = false;
    std::vector<Cancellable> cancellables_;
    Cancellable minuteTimer_;
    bool ticking_ = false;
    // The upstream values as last delivered.
    std::optional<BatteryReading> battery_;
    std::vector<AgendaEvent> events_;
    MediaKind mediaKind_ = MediaKind::unknown;
    bool playing_ = false;
    // The default source and whether it ran at the last look.
    std::string micDevice_;
    bool micRunning_ = false;
    AliveToken alive_;
};

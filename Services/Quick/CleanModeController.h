#pragma once

// Clean mode: holds the keyboard and the pointer's buttons and wheel so the
// user can wipe them and the screen, covers every screen in black, and ends
// on five Escape presses in quick succession or by itself after 300 s.
// Main queue only.
//
//   CleanModeController clean(queue, grab, permissions);
//   clean.setOverlays(&overlays);   // the view layer's covers
//   clean.start();

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Quick/EscapeUnlock.h"
#include "Platform/AliveToken.h"
#include "Platform/InputGrab.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>

class CleanModeOverlays;
class MainQueue;
class Permissions;

class CleanModeController {
public:
    static constexpr double kFailsafeSeconds = 300;
    static constexpr int64_t kRequiredEscapes = 5;
    static constexpr double kMaxEscapeGap = 1.5;

    CleanModeController(MainQueue& queue, InputGrab& grab, Permissions& permissions);
    ~CleanModeController();
    CleanModeController(const CleanModeController&) = delete;
    CleanModeController& operator=(const CleanModeController&) = delete;

    Published<bool> active{false};
    // Escape presses counted in the current run.
    Published<int64_t> escapes{0};
    // When the failsafe ends clean mode.
    Published<Date> endsAt;

    void setOverlays(CleanModeOverlays* overlays) { overlays_ = overlays; }

    // Turns clean mode on; without accessibility trust it asks for it and
    // stays off; when the input cannot be held it logs and stays off.
    void start();
    void stop();
    // Events held back since the last start.
    int64_t swallowed() const { return swallowed_; }

private:
    void handle(const InputGrab::Event& event);

    MainQueue& queue_;
    InputGrab& grab_;
    Permissions& permissions_;
    CleanModeOverlays* overlays_ = nullptr;
    EscapeUnlock unlock_{kRequiredEscapes, kMaxEscapeGap};
    WorkItem failsafe_;
    int64_t swallowed_ = 0;
    AliveToken alive_;
};

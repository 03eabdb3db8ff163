// The island controller's screen choice, relocation and fullscreen concealment.

#include "Services/Island/IslandController.h"

#include "Platform/Log.h"
#include "Services/Island/DisplayService.h"
#include "Services/Island/FullscreenDetector.h"
#include "Settings/SettingsStore.h"

void IslandController::relocate(bool force) {
    if (!host_) return;
    const std::vector<ScreenInfo> screens = backends_.screens.screens();
    const auto screen = DisplayService::targetScreen(screens, settings_.displayMode.value(),
                                                     settings_.specificDisplayID.value(), backends_.pointer.location());
    if (!screen) return;
    currentScreen_ = screen;
    const NotchMetrics metrics =
        DisplayService::metrics(*screen, DisplayService::primaryBottom(screens), settings_.pillOnPlainScreens.value());
    if (!force && host_->metrics() && *host_->metrics() == metrics) return;

    model_.notchSize.set(metrics.notchRect.size);
    model_.topInset.set(metrics.topInset);
    host_->place(metrics, machine_.presentation(), compactExtraWidth());
    showContent(machine_.presentation());
    updateSatellites();

    Log::display().info("Placed island on %{public}s notch=%{public}s hardware=%{bool}d", screen->name,
                        IslandProbe::describe(metrics.notchRect), metrics.hasHardwareNotch);
    probe_.record(IslandProbe::Record::forRelocate(backends_.queue.now(), machine_.presentation(), machine_.isPinned(),
                                                   machine_.selectedSection(), silhouetteOnScreen(),
                                                   host_->panelFrame()));
}

void IslandController::evaluateFullscreen() {
    if (!currentScreen_) return;
    const bool fullscreen = settings_.hideInFullscreen.value() &&
                            FullscreenDetector::isFullscreen(*currentScreen_, backends_.windows, backends_.desktop);
    const bool conceal = fullscreenGate_.update(fullscreen, backends_.queue.now());
    if (fullscreen && !conceal)
        backends_.queue.postAfter(fullscreenGate_.hold + 0.05,
                                  weakly([](IslandController& c) { c.evaluateFullscreen(); }));
    if (conceal == concealedForFullscreen_) return;
    concealedForFullscreen_ = conceal;
    Log::island().info("fullscreen conceal=%{bool}d", conceal);
    send(conceal ? IslandEvent::conceal() : IslandEvent::unconceal());
}

void IslandController::scheduleFullscreenCheck() {
    evaluateFullscreen();
    for (double delay : {0.35, 0.7, 1.2})
        backends_.queue.postAfter(delay, weakly([](IslandController& c) { c.evaluateFullscreen(); }));
}

// The island controller's screen choice, relocation, fullscreen concealment
// and the room it leaves Korvid's other windows.

#include "Services/Island/IslandController.h"

#include "IslandCore/Island/ScreenSpace.h"
#include "Platform/Log.h"
#include "Services/Island/DisplayService.h"
#include "Services/Island/FullscreenDetector.h"
#include "Services/Island/IslandInteraction.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <utility>

namespace {

// The smallest rectangle round both; the other one when either is null.
Rect united(const Rect& a, const Rect& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    const double x = std::min(a.minX(), b.minX()), y = std::min(a.minY(), b.minY());
    return Rect(x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y);
}

}  // namespace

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

void IslandController::followOwnWindows() {
    using Island = WindowPlacement::Island;
    const Island wanted = backends_.ownWindows.state().island;
    if (wanted == forWindows_) return;
    forWindows_ = wanted;
    Log::island().info("island %{public}s for our windows", std::string(toString(wanted)));
    // Closing takes the open section's view away, and a view may be waiting
    // for the window (a dialog it opened, a menu's action): an island held
    // open so stays open, and leaves the screen instead.
    const bool held = !IslandInteraction::shared().clickOutsideBlockers().empty();
    if (wanted == Island::closes && islandIsOpen() && !held) {
        // Only a pinned island comes back: one opened by hover would have
        // closed as the pointer left it for the window.
        if (!madeWay_ && machine_.isPinned() && machine_.selectedSection())
            madeWay_ = MadeWay{*machine_.selectedSection(), openFootprint()};
        send(IslandEvent::makeWay());
    }
    // Off the screen while it would still cover the window, as it is.
    offScreen_ = wanted == Island::hides || (wanted == Island::closes && islandIsOpen());
    if (host_) host_->setShown(!offScreen_);
    if (wanted != Island::stays) return;
    const std::optional<MadeWay> back = std::exchange(madeWay_, std::nullopt);
    if (back) send(IslandEvent::comeBack(back->section));
}

std::optional<WindowPlacement::Clearance> IslandController::clearance() const {
    if (!host_ || !host_->metrics() || !currentScreen_) return std::nullopt;
    WindowPlacement::Clearance clearance{currentScreen_->visibleFrame};
    if (islandIsOpen())
        clearance.open = openFootprint();
    else if (madeWay_)
        clearance.open = madeWay_->open;
    if (!concealedForFullscreen_) clearance.closed = closedOutline();
    return clearance;
}

Rect IslandController::openFootprint() const {
    Rect box = silhouetteOnScreen();
    for (const Rect& r : satelliteScreenBounds()) box = united(box, r);
    return ScreenSpace::flipped(box, DisplayService::primaryBottom(backends_.screens.screens()));
}

Rect IslandController::closedOutline() const {
    if (!host_ || !host_->metrics()) return Rect::null();
    const NotchMetrics& metrics = *host_->metrics();
    const Size size =
        host_->layout().silhouetteSize(IslandPresentation::compact, metrics, compactExtraWidth(), selectedSizeClass());
    const Rect frame = host_->panelFrame();
    const Rect s = IslandLayout::silhouetteRect(size, frame.size, metrics.backingScale, metrics.topInset);
    return ScreenSpace::flipped(Rect(s.minX() + frame.minX(), s.minY() + frame.minY(), s.width(), s.height()),
                                DisplayService::primaryBottom(backends_.screens.screens()));
}

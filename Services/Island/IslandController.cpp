#include "Services/Island/IslandController.h"

#include "IslandCore/Island/HoverSupport.h"
#include "IslandCore/Island/ScreenSpace.h"
#include "Platform/Log.h"
#include "Services/Island/DisplayService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Settings/SettingsStore.h"

#include <algorithm>

IslandController::IslandController(SettingsStore& settings, FeatureRegistry& registry, Backends backends,
                                   IslandProbe probe)
    : settings_(settings),
      registry_(registry),
      backends_(std::move(backends)),
      probe_(std::move(probe)),
      monitors_(backends_.monitors) {}

IslandController::~IslandController() {
    // Callbacks that are still held (hooks, delayed work) find the controller gone.
    alive_.expire();
    hoverTimer_.cancel();
    if (stickyCheck_) stickyCheck_->cancel();
    monitors_.removeAll();
}

// MARK: - Start, stop, present

void IslandController::start() {
    // 1.-3. The root view, the satellite overlay and the window host.
    IslandActions actions;
    actions.click = weakly([](IslandController& c) { c.islandClicked(); });
    actions.select = weakly([](IslandController& c, const std::string& id) { c.send(IslandEvent::selectSection(id)); });
    actions.togglePin = weakly([](IslandController& c) { c.send(IslandEvent::click()); });
    actions.showProfiles = weakly([](IslandController& c) { c.showProfileMenu(); });
    actions.openSettings = [&window = backends_.settingsWindow] { window.show(); };
    actions.dotsRoom = weakly([](IslandController& c, double room) { c.dotsRoomChanged(room); });
    SatelliteActions satellites;
    satellites.select = actions.select;
    satellites.dragMoved =
        weakly([](IslandController& c, const std::string& id, Point at) { c.satelliteDragMoved(id, at); });
    satellites.dropped =
        weakly([](IslandController& c, const std::string& id, Point at) { c.satelliteDropped(id, at); });
    host_ = backends_.makeHost(model_, registry_, actions, satellites);

    // 4. Where the overlay takes the pointer.
    host_->setOverlayHitRects(
        weaklyAnswering(std::vector<Rect>{}, [](IslandController& c) { return c.satelliteHitRects(); }));

    // 5. The canvas.
    IslandHost::Callbacks callbacks;
    callbacks.pointerActivity = weakly([](IslandController& c) { c.pointerMoved(); });
    callbacks.morphSettled = weakly([](IslandController& c) { c.recordSettled(); });
    callbacks.dragEntered = weakly([](IslandController& c) { c.dragEnteredIsland(); });
    callbacks.dragExited = weakly([](IslandController& c) {
        if (c.backends_.shelf.setDropTargeted) c.backends_.shelf.setDropTargeted(false);
    });
    host_->setCallbacks(std::move(callbacks));

    // 6. The command hooks (onStateChange belongs to its observer).
    IslandCommands& commands = IslandCommands::shared();
    commands.dismiss = weakly([](IslandController& c) {
        if (c.islandIsOpen()) c.send(IslandEvent::escape());
    });
    commands.present = weakly([](IslandController& c, const std::string& id) { c.present(id); });
    commands.open = weakly([](IslandController& c) {
        if (!c.islandIsOpen()) c.send(IslandEvent::click());
    });
    commands.isOpen = weaklyAnswering(false, [](IslandController& c) { return c.islandIsOpen(); });
    commands.currentSection =
        weaklyAnswering(std::optional<std::string>(), [](IslandController& c) { return c.machine_.selectedSection(); });
    commands.sections =
        weaklyAnswering(std::vector<std::string>{}, [](IslandController& c) { return c.machine_.sections(); });

    // 7. Profiles.
    ProfileService& profiles = backends_.profiles;
    profiles.start();
    model_.profileSymbol.set(profiles.activeProfileForDisplay().symbol);

    // 8.-13.
    refreshSections();
    subscribeActivities();
    host_->layout().apply(settings_.islandSize.value(), settings_.islandCustomWidth.value(),
                          settings_.islandCustomHeight.value());
    relocate(false);
    // Where the pointer rests at the start is no movement.
    lastLook_ = pointerLocation();
    installMonitors();
    installObservers();
    evaluateFullscreen();
    // Korvid's windows keep clear of the island.
    backends_.ownWindows.keepClearOfIsland(weaklyAnswering(std::optional<WindowPlacement::Clearance>(),
                                                           [](IslandController& c) { return c.clearance(); }));
}

void IslandController::stop() {
    backends_.ownWindows.keepClearOfIsland(nullptr);
    escapeHold_.cancel();
    monitors_.removeAll();
    observers_.clear();
    hoverTimer_.cancel();
    for (const auto& module : registry_.modules()) module->setActive(false);
}

void IslandController::present(const std::string& section) {
    if (!isListed(section)) return;
    if (machine_.presentation() == IslandPresentation::hidden) return;
    if (machine_.presentation() != IslandPresentation::full || machine_.selectedSection() != section)
        send(IslandEvent::selectSection(section));
    if (!machine_.isPinned()) send(IslandEvent::click());
    // Asked for, it is back on screen even over a window of ours.
    if (offScreen_) {
        offScreen_ = false;
        if (host_) host_->setShown(true);
    }
    faceIsland();
    updateKeyAllowance();
    if (host_) host_->orderFrontAndMakeKey();
}

// MARK: - The event path

void IslandController::send(const IslandEvent& event) {
    const IslandPresentation before = machine_.presentation();
    const std::optional<std::string> sectionBefore = machine_.selectedSection();
    const bool wasOpen = ::isOpen(before);
    const std::vector<Rect> footprint = wasOpen ? hoverFootprint() : std::vector<Rect>{};

    if (event.kind == IslandEvent::Kind::hoverOpenElapsed && before == IslandPresentation::compact && musicLeads())
        machine_.focus("music");

    const IslandTransition transition = machine_.handle(event);
    const bool openNow = islandIsOpen();
    const bool sectionChanged = sectionBefore != machine_.selectedSection();

    if (wasOpen && openNow && sectionChanged) {
        // The previous shape keeps counting as the island for a moment, and
        // the pointer is looked at again once that has passed.
        sticky_.hold(footprint, backends_.queue.now().adding(kStickyHold));
        if (stickyCheck_) stickyCheck_->cancel();
        stickyCheck_ = backends_.queue.postAfter(
            kStickyRecheck, weakly([](IslandController& c) { c.pointerMoved(PointerCause::holdEnded); }));
    }

    if (!wasOpen && openNow) faceIsland();
    model_.isPinned.set(machine_.isPinned());
    updateKeyAllowance();
    apply(transition, before);

    if (wasOpen != openNow || (wasOpen && openNow && sectionChanged)) {
        const auto& changed = IslandCommands::shared().onStateChange;
        if (changed) changed(openNow, machine_.selectedSection());
    }
    trace(event, before, transition);
}

void IslandController::apply(IslandTransition transition, IslandPresentation previous) {
    const IslandPresentation current = machine_.presentation();
    const SectionSizeClass sizeClass = selectedSizeClass();
    bool sizeClassChanged = false;
    if (host_) {
        sizeClassChanged = previous == IslandPresentation::full && current == IslandPresentation::full &&
                           sizeClass != host_->sizeClass();
        host_->setSizeClass(sizeClass);
    }
    const bool presentationChanged = previous != current;
    if (presentationChanged || sizeClassChanged) {
        if (presentationChanged) cancelHover();
        if (host_) host_->reshape(current, compactExtraWidth(), true);
    }

    if (transition != IslandTransition::none) {
        const int64_t generation = ++contentGeneration_;
        switch (transition) {
        case IslandTransition::replace:
        case IslandTransition::depart:
            fadeContent(ContentFade::easeIn(0.1), 0);
            after(0.1, generation, [](IslandController& c) {
                c.showContent(c.machine_.presentation());
                c.fadeContent(ContentFade::easeOut(0.2), 1);
            });
            // Linux has no haptic feedback.
            break;
        case IslandTransition::reveal:
            fadeContent(ContentFade::immediate(), 0);
            showContent(current);
            after(reduceMotion() ? 0 : 0.14, generation,
                  [](IslandController& c) { c.fadeContent(ContentFade::easeOut(0.2), 1); });
            break;
        case IslandTransition::dismiss:
            fadeContent(ContentFade::easeIn(0.16), 0);
            after(0.16, generation, [](IslandController& c) {
                c.showContent(c.machine_.presentation());
                c.fadeContent(ContentFade::immediate(), 1);
            });
            break;
        case IslandTransition::none: break;
        }
    } else if (!presentationChanged && model_.section.value() != machine_.selectedSection()) {
        showContent(current);
    }

    if (::isOpen(current)) {
        updateKeyAllowance();
    } else {
        sticky_.clear();
        if (stickyCheck_) stickyCheck_->cancel();
        stickyCheck_.reset();
        updateEscapeHold();
        if (host_) {
            host_->setAllowsKey(false);
            // Give the keyboard back to where the user was.
            if (host_->isKeyWindow()) backends_.desktop.activateFrontmost();
        }
    }
    updateSatellites();
    pointerMoved();
}

void IslandController::showContent(IslandPresentation presentation) {
    const auto& selected = machine_.selectedSection();
    if (::isOpen(presentation) && selected == "shelf") {
        const bool shownAlready = model_.section.value() == std::optional<std::string>("shelf") &&
                                  ::isOpen(model_.contentPresentation.value());
        if (!shownAlready && backends_.shelf.didBecomeVisible) backends_.shelf.didBecomeVisible();
    }
    model_.contentPresentation.set(presentation);
    model_.section.set(selected);
    model_.compactActivityID.set(compactActivity_ ? std::optional<std::string>(compactActivity_->id) : std::nullopt);
    model_.compactWingWidth.set(compactActivity_ ? compactActivity_->wingWidth : 0);
    if (host_ && host_->metrics())
        model_.contentSize.set(
            host_->layout().silhouetteSize(presentation, *host_->metrics(), compactExtraWidth(), selectedSizeClass()));
}

void IslandController::after(double delay, int64_t generation, std::function<void(IslandController&)> body) {
    backends_.queue.postAfter(delay, weakly([generation, body = std::move(body)](IslandController& c) {
                                  if (c.contentGeneration_ == generation) body(c);
                              }));
}

void IslandController::fadeContent(ContentFade fade, double opacity) {
    model_.contentOpacityFade.set(fade);
    model_.contentOpacity.set(opacity);
}

void IslandController::updateKeyAllowance() {
    if (!host_) return;
    bool allows = machine_.isPinned();
    if (!allows && machine_.presentation() == IslandPresentation::full && machine_.selectedSection()) {
        const auto module = registry_.module(*machine_.selectedSection());
        allows = module && module->acceptsKeyboard();
    }
    host_->setAllowsKey(allows);
    updateEscapeHold();
}

bool IslandController::takesEscape() const {
    if (!host_ || !islandIsOpen() || !host_->allowsKey() || switchedAway_) return false;
    const OwnWindows::State own = backends_.ownWindows.state();
    if (own.keyTakerShown) return false;
    return !own.focused || *own.focused == host_->windowID();
}

void IslandController::updateEscapeHold() {
    if (!takesEscape()) {
        escapeHold_.cancel();
        return;
    }
    if (escapeHold_.isActive() || !backends_.holdEscape) return;
    escapeHold_ = backends_.holdEscape(weakly([](IslandController& c) {
        if (c.islandIsOpen()) c.send(IslandEvent::escape());
    }));
}

void IslandController::faceIsland() {
    faced_ = {backends_.desktop.frontmostPID(), backends_.desktop.frontmostWindow()};
    switchedAway_ = false;
}

void IslandController::frontApplicationChanged() {
    const std::pair front{backends_.desktop.frontmostPID(), backends_.desktop.frontmostWindow()};
    if (islandIsOpen() && front != faced_) switchedAway_ = true;
    updateEscapeHold();
}

std::vector<Rect> IslandController::hoverFootprint() const {
    if (!host_ || !host_->metrics()) return {};
    std::vector<Rect> rects{hoverRegion()};
    for (const Rect& r : satelliteScreenBounds()) rects.push_back(r);
    return rects;
}

void IslandController::recordSettled() {
    if (!host_) return;
    Rect box = Rect::null();
    if (const auto bounds = host_->shownOutlineBounds(); bounds && !bounds->isNull()) {
        const Rect frame = host_->panelFrame();
        box = Rect(bounds->minX() + frame.minX(), bounds->minY() + frame.minY(), bounds->width(), bounds->height());
    }
    probe_.record(IslandProbe::Record::forSettled(backends_.queue.now(), machine_.presentation(), machine_.isPinned(),
                                                  machine_.selectedSection(), box, host_->panelFrame()));
}

void IslandController::trace(const IslandEvent& event, IslandPresentation from, IslandTransition transition) {
    if (!host_) return;
    probe_.record(IslandProbe::Record::forEvent(backends_.queue.now(), event, from, machine_.presentation(), transition,
                                                machine_.isPinned(), machine_.selectedSection(), silhouetteOnScreen(),
                                                host_->panelFrame()));
}

// MARK: - Helpers

bool IslandController::islandIsOpen() const { return ::isOpen(machine_.presentation()); }

bool IslandController::reduceMotion() const { return backends_.reduceMotion && backends_.reduceMotion(); }

SectionSizeClass IslandController::selectedSizeClass() const {
    const auto& selected = machine_.selectedSection();
    if (!selected) return SectionSizeClass::regular;
    const auto module = registry_.module(*selected);
    return module ? module->sizeClass() : SectionSizeClass::regular;
}

double IslandController::compactExtraWidth() const {
    if (!compactActivity_) return 0;
    // The dots are shown with two activities or more.
    const double room = model_.activityCount.value() >= 2 ? dotsRoom_ : 0;
    return 2 * (compactActivity_->wingWidth + room);
}

Rect IslandController::silhouetteOnScreen() const {
    if (!host_) return Rect::null();
    const Rect s = host_->silhouetteRect();
    const Rect frame = host_->panelFrame();
    return Rect(s.minX() + frame.minX(), s.minY() + frame.minY(), s.width(), s.height());
}

Rect IslandController::hoverRegion() const {
    if (!host_ || !host_->metrics()) return Rect::null();
    return HoverSupport::activeRegion(silhouetteOnScreen(), machine_.presentation(),
                                      host_->metrics()->screenFrame.maxY(), kHoverSlop);
}

Point IslandController::toIsland(Point topLeft) const {
    return ScreenSpace::flipped(topLeft, DisplayService::primaryBottom(backends_.screens.screens()));
}

Point IslandController::pointerLocation() const { return toIsland(backends_.pointer.location()); }

bool IslandController::isListed(const std::string& id) const {
    const auto& sections = machine_.sections();
    return std::find(sections.begin(), sections.end(), id) != sections.end();
}

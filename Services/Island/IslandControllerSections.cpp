// The island controller's sections, badges, profile menu, compact activity and observers.

#include "Services/Island/IslandController.h"

#include "IslandCore/Island/SectionOrderSupport.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A publisher reduced to a bare signal.
template <typename T>
Publisher<std::monostate> signal(const Publisher<T>& publisher) {
    return publisher.map([](const T&) { return std::monostate{}; });
}

}  // namespace

void IslandController::refreshSections() {
    const std::vector<std::string> known = registry_.ids();
    const std::vector<std::string> merged = SectionOrderSupport::merged(settings_.sectionOrder.value(), known);
    const std::vector<std::string> userVisible =
        SectionOrderSupport::visible(merged, settings_.disabledSections.value());
    std::vector<std::string> final = ProfileSupport::sections(backends_.profiles.activeProfile(), userVisible,
                                                              backends_.activities.runningSections().value());
    if (musicLeads()) final = SectionOrderSupport::promoted("music", final);

    machine_.setSections(final);

    // Modules follow the user's list, never a profile's or the music promotion.
    for (const auto& module : registry_.modules()) {
        const std::string id = module->id();
        const bool shouldBeActive = contains(userVisible, id);
        if (shouldBeActive == (activeModules_.count(id) > 0)) continue;
        module->setActive(shouldBeActive);
        if (shouldBeActive)
            activeModules_.insert(id);
        else
            activeModules_.erase(id);
    }

    subscribeBadges(final);
    if (host_) {
        if (contains(userVisible, "shelf") && backends_.shelf.accept) {
            host_->setDropHandler(weaklyAnswering(false, [](IslandController& c, const PasteboardContents& drop) {
                return c.backends_.shelf.accept(drop);
            }));
        } else {
            host_->setDropHandler(nullptr);
        }
    }

    std::vector<SectionDescriptor> descriptors;
    for (const std::string& id : final)
        if (const auto module = registry_.module(id))
            descriptors.push_back(SectionDescriptor{id, module->title(), module->systemImage()});
    model_.sections.set(std::move(descriptors));
    model_.section.set(machine_.selectedSection());
    model_.buttonPlacement.set(settings_.buttonPlacement.value());
    updateSatellites();
}

bool IslandController::musicLeads() const {
    return settings_.musicFirstWhilePlaying.value() &&
           contains(backends_.activities.runningSections().value(), "music");
}

void IslandController::subscribeBadges(const std::vector<std::string>& visible) {
    badgeCancellables_.clear();
    auto counts = std::make_shared<std::map<std::string, int64_t>>();
    for (const std::string& id : visible) {
        const auto module = registry_.module(id);
        if (!module) continue;
        const auto publisher = module->badgePublisher();
        if (!publisher) continue;
        badgeCancellables_.push_back(publisher->sink(weakly([counts, id](IslandController& c, int64_t count) {
            (*counts)[id] = count;
            auto badges = c.model_.badges.value();
            badges[id] = count;
            c.model_.badges.set(std::move(badges));
        })));
    }
    std::map<std::string, int64_t> badges;
    for (const auto& [id, count] : *counts)
        if (contains(visible, id)) badges[id] = count;
    model_.badges.set(std::move(badges));
}

void IslandController::profileChanged() {
    const std::optional<std::string> remembered = machine_.selectedSection();
    refreshSections();
    ProfileService& profiles = backends_.profiles;
    const std::optional<IslandProfile> active = profiles.activeProfile();
    if (active && active->defaultSection) machine_.focus(*active->defaultSection);
    model_.profileSymbol.set(profiles.activeProfileForDisplay().symbol);
    model_.profileName.set(active ? std::optional<std::string>(active->name) : std::nullopt);
    if (machine_.selectedSection() == remembered) return;
    if (islandIsOpen())
        apply(IslandTransition::replace, machine_.presentation());
    else
        model_.section.set(machine_.selectedSection());
}

void IslandController::showProfileMenu() {
    if (!host_) return;
    ProfileService& profiles = backends_.profiles;
    IslandMenu menu;
    IslandMenuEntry explanation;
    explanation.title = profiles.explanation();
    explanation.enabled = false;
    menu.push_back(explanation);
    menu.push_back(IslandMenuEntry::separator());
    const std::string decided = profiles.decision().value().profileID;
    for (const IslandProfile& profile : profiles.profiles().value()) {
        IslandMenuEntry entry;
        entry.title = profile.name;
        entry.symbol = profile.symbol;
        entry.checked = profile.id == decided;
        // Chosen as it is when picked: a profile deleted while the menu is up is left alone.
        entry.action = [&profiles, id = profile.id] {
            const auto& list = profiles.profiles().value();
            if (std::any_of(list.begin(), list.end(), [&id](const IslandProfile& p) { return p.id == id; }))
                profiles.choose(id);
        };
        menu.push_back(entry);
    }
    menu.push_back(IslandMenuEntry::separator());
    IslandMenuEntry pause;
    pause.title = AppResources::localized("Pause automatic switching");
    pause.symbol = "pause.circle";
    pause.checked = settings_.profilesPaused.value();
    pause.action =
        weakly([](IslandController& c) { c.settings_.profilesPaused.set(!c.settings_.profilesPaused.value()); });
    menu.push_back(pause);
    IslandMenuEntry edit;
    edit.title = AppResources::localized("Edit Profiles…");
    edit.symbol = "slider.horizontal.3";
    edit.action = [&window = backends_.settingsWindow] { window.show(SettingsWindowController::kProfilesPage); };
    menu.push_back(edit);

    // The menu keeps the island open while it is up: this hold covers a host
    // that returns once the menu closed, a host that returns at once holds on its own.
    Cancellable hold = IslandInteraction::shared().hold(CloseBlocker::menu);
    host_->popUpMenu(menu);
}

void IslandController::subscribeActivities() {
    const LiveActivityCenter& center = backends_.activities;
    combineLatest(center.current().publisher(), center.count().publisher(), center.currentIndex().publisher())
        .receiveOn(backends_.queue)
        .sink(weakly([](IslandController& c, const std::tuple<LiveActivityRef, int64_t, int64_t>& values) {
            c.model_.activityCount.set(std::get<1>(values));
            c.model_.activityIndex.set(std::get<2>(values));
            c.updateCompactActivity();
        }))
        .store(cancellables_);
}

void IslandController::updateCompactActivity() {
    std::optional<CompactActivity> candidate;
    if (const LiveActivityRef& current = backends_.activities.current().value())
        candidate = CompactActivity{current->id, current->wingWidth};
    if (candidate == compactActivity_) return;
    compactActivity_ = candidate;

    if (machine_.presentation() == IslandPresentation::compact && host_ && host_->metrics()) {
        const int64_t generation = ++contentGeneration_;
        fadeContent(ContentFade::immediate(), 0);
        showContent(IslandPresentation::compact);
        host_->reshape(IslandPresentation::compact, compactExtraWidth(), true);
        after(reduceMotion() ? 0 : 0.14, generation,
              [](IslandController& c) { c.fadeContent(ContentFade::easeOut(0.2), 1); });
        probe_.record(IslandProbe::Record::forActivity(
            backends_.queue.now(), machine_.isPinned(),
            compactActivity_ ? std::optional<std::string>(compactActivity_->id) : std::nullopt, silhouetteOnScreen(),
            host_->panelFrame()));
        pointerMoved();
    } else {
        model_.compactActivityID.set(compactActivity_ ? std::optional<std::string>(compactActivity_->id)
                                                      : std::nullopt);
        model_.compactWingWidth.set(compactActivity_ ? compactActivity_->wingWidth : 0);
    }
}

void IslandController::dotsRoomChanged(double room) {
    room = std::isfinite(room) ? std::max(room, 0.0) : 0.0;
    if (room == dotsRoom_) return;
    dotsRoom_ = room;
    if (machine_.presentation() != IslandPresentation::compact || !compactActivity_ || !host_ || !host_->metrics())
        return;
    model_.contentSize.set(host_->layout().silhouetteSize(IslandPresentation::compact, *host_->metrics(),
                                                          compactExtraWidth(), selectedSizeClass()));
    host_->reshape(IslandPresentation::compact, compactExtraWidth(), true);
    pointerMoved();
}

void IslandController::installObservers() {
    MainQueue& queue = backends_.queue;

    // 1.-3. Screens, the desktop on show and the frontmost application.
    backends_.screens.changed()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, std::monostate) {
            c.relocate(false);
            c.evaluateFullscreen();
        }))
        .store(observers_);
    backends_.desktop.activeSpaceChanged()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, std::monostate) { c.scheduleFullscreenCheck(); }))
        .store(observers_);
    backends_.desktop.applicationActivated()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, std::monostate) {
            c.scheduleFullscreenCheck();
            c.frontApplicationChanged();
        }))
        .store(observers_);
    // Our other windows: at once, so that a dialog shown now gets the Escape pressed next.
    backends_.ownWindows.changed()
        .sink(weakly([](IslandController& c, std::monostate) { c.updateEscapeHold(); }))
        .store(observers_);
    // The island makes way or comes back on the main queue, outside the
    // window system's show and hide of the window that asks.
    backends_.ownWindows.changed()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, std::monostate) { c.followOwnWindows(); }))
        .store(observers_);

    // 4.-11. Settings, running sections and the profile decision; each reacts
    // only to changes, on the main queue with the new values stored.
    combineLatest(settings_.sectionOrder.publisher(), settings_.disabledSections.publisher())
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, const auto&) { c.refreshSections(); }))
        .store(cancellables_);
    backends_.activities.runningSections()
        .publisher()
        .removeDuplicates()
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, const auto&) { c.refreshSections(); }))
        .store(cancellables_);
    // A new decision, or an edit that changes or removes the profile in force.
    backends_.profiles.activeProfileChanges()
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, const std::optional<IslandProfile>&) { c.profileChanged(); }))
        .store(cancellables_);
    settings_.musicFirstWhilePlaying.publisher()
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, bool) { c.refreshSections(); }))
        .store(cancellables_);
    merge(signal(settings_.buttonPlacement.publisher()), signal(settings_.sectionSides.publisher()))
        .dropFirst(2)
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, std::monostate) { c.refreshSections(); }))
        .store(cancellables_);
    combineLatest(settings_.displayMode.publisher(), settings_.specificDisplayID.publisher(),
                  settings_.pillOnPlainScreens.publisher())
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, const auto&) { c.relocate(false); }))
        .store(cancellables_);
    merge(signal(settings_.islandSize.publisher()), signal(settings_.islandCustomWidth.publisher()),
          signal(settings_.islandCustomHeight.publisher()))
        .dropFirst(3)
        .debounce(0.06, queue)
        .sink(weakly([](IslandController& c, std::monostate) { c.applySizeSettings(); }))
        .store(cancellables_);
    settings_.hideInFullscreen.publisher()
        .dropFirst()
        .receiveOn(queue)
        .sink(weakly([](IslandController& c, bool) { c.evaluateFullscreen(); }))
        .store(cancellables_);
}

void IslandController::applySizeSettings() {
    if (!host_) return;
    host_->layout().apply(settings_.islandSize.value(), settings_.islandCustomWidth.value(),
                          settings_.islandCustomHeight.value());
    relocate(true);
    updateSatellites();
}

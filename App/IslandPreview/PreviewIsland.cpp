#include "App/IslandPreview/PreviewIsland.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Island/IslandCanvas.h"
#include "Services/Island/WingMetrics.h"

#include <algorithm>

PreviewIsland::PreviewIsland(PanelWindows& windows, MainQueue& queue, const SettingsStore& settings,
                             FeatureRegistry& registry, LiveActivityCenter& center)
    : queue_(queue), registry_(registry), center_(center) {
    setSections(registry_.ids());
    model_.buttonPlacement.set(SectionButtonPlacement::inside);

    IslandActions actions;
    actions.select = [this](const std::string& id) {
        select(id);
        show(presentation_, true);
    };
    actions.togglePin = [this] { model_.isPinned.set(!model_.isPinned.value()); };
    actions.dotsRoom = [this](double room) {
        if (room == dotsRoom_) return;
        dotsRoom_ = room;
        if (presentation_ == IslandPresentation::compact) show(presentation_, true);
    };
    root_ = new IslandRootView(model_, registry_, center_, actions, queue);
    host_ = std::make_unique<IslandWindowHost>(root_, nullptr, windows, queue, settings);
}

void PreviewIsland::place(const NotchMetrics& metrics) {
    model_.notchSize.set(metrics.notchRect.size);
    model_.topInset.set(metrics.topInset);
    host_->place(metrics, presentation_, 0);
    show(presentation_, false);
}

void PreviewIsland::show(IslandPresentation presentation, bool animated) {
    presentation_ = presentation;
    const LiveActivityRef current = center_.current().value();
    const bool compact = presentation == IslandPresentation::compact;
    const double wing = compact && current ? current->wingWidth : 0;
    // Each wing grows by the room the dots take beside the right wing's content.
    const double room = compact && current && center_.count().value() >= 2 ? dotsRoom_ : 0;
    const auto& section = model_.section.value();
    const auto module = section ? registry_.module(*section) : nullptr;
    host_->sizeClass = module ? module->sizeClass() : SectionSizeClass::regular;
    host_->reshape(presentation, 2 * (wing + room), animated);

    model_.contentPresentation.set(presentation);
    model_.contentSize.set(host_->silhouetteRect().size);
    model_.compactActivityID.set(compact && current ? std::optional(current->id) : std::nullopt);
    model_.compactWingWidth.set(wing);
    model_.activityCount.set(center_.count().value());
    model_.activityIndex.set(center_.currentIndex().value());
}

bool PreviewIsland::select(const std::string& sectionID) {
    if (!registry_.module(sectionID)) return false;
    model_.section.set(sectionID);
    return true;
}

void PreviewIsland::setButtonPlacement(SectionButtonPlacement placement) { model_.buttonPlacement.set(placement); }

void PreviewIsland::setSections(const std::vector<std::string>& ids) {
    std::vector<SectionDescriptor> sections;
    for (const std::string& id : ids)
        if (const auto module = registry_.module(id))
            sections.push_back({module->id(), module->title(), module->systemImage()});
    model_.sections.set(sections);
    const auto& section = model_.section.value();
    const bool listed = section && std::any_of(sections.begin(), sections.end(),
                                               [&](const SectionDescriptor& d) { return d.id == *section; });
    if (!listed) model_.section.set(sections.empty() ? std::nullopt : std::optional(sections.front().id));
}

void PreviewIsland::setActivities(int count) {
    center_.end("timer");
    center_.end("music");
    if (count < 1) return;
    LiveActivity timer;
    timer.id = "timer";
    timer.sectionID = "timer";
    timer.wingWidth = WingMetrics::wingWidth("12:04", 40, 90);
    timer.leading = [] { return WingContent::ring(0.62, WingTint::accent(), "timer"); };
    timer.trailing = [] { return WingContent::text("12:04", WingTint::accent()); };
    center_.post(std::move(timer), ActivityPriority::ongoing);
    if (count < 2) return;

    LiveActivity music;
    music.id = "music";
    music.sectionID = "music";
    music.wingWidth = 60;
    music.leading = [] { return WingContent::icon("music.note", WingTint::primaryText()); };
    music.trailing = [] { return WingContent::text("Midnight City", WingTint::secondaryText()); };
    center_.post(std::move(music), ActivityPriority::media);
}

#pragma once

// The island assembled on its own for IslandPreview and the view gallery: the
// window host with the root view, a view model filled the way the island
// controller fills it, the registry's sections and (on request) two live
// activities of sample wings.

#include "Island/IslandRootView.h"
#include "Island/IslandWindowHost.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/NotchMetrics.h"
#include "IslandCore/Island/SectionButtonPlacement.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"

#include <memory>
#include <string>

class MainQueue;
class PanelWindows;
class SettingsStore;

class PreviewIsland {
public:
    PreviewIsland(PanelWindows& windows, MainQueue& queue, const SettingsStore& settings, FeatureRegistry& registry,
                  LiveActivityCenter& center);

    void place(const NotchMetrics& metrics);
    // Shows a presentation as the controller would: outline and content together.
    void show(IslandPresentation presentation, bool animated);
    // Redraws the current presentation at once (after a setting changed).
    void redraw() { show(presentation_, false); }
    bool select(const std::string& sectionID);
    void setButtonPlacement(SectionButtonPlacement placement);
    // Posts that many sample live activities (0 to 2); the first is a timer's.
    void setActivities(int count);
    // Shows only these sections, in this order (unknown ids are left out).
    void setSections(const std::vector<std::string>& ids);

    IslandPresentation presentation() const { return presentation_; }
    IslandWindowHost& host() { return *host_; }
    IslandViewModel& model() { return model_; }
    IslandRootView& root() { return *root_; }

private:
    MainQueue& queue_;
    IslandViewModel model_;
    FeatureRegistry& registry_;
    LiveActivityCenter& center_;
    IslandRootView* root_;
    std::unique_ptr<IslandWindowHost> host_;
    IslandPresentation presentation_ = IslandPresentation::compact;
    double dotsRoom_ = 0;
};

#pragma once

// A section shown in the island at every size it can be shown at: expanded and
// full (the section's own size class), at the small, medium and large size
// presets and the smallest custom size, with the section buttons beside the
// island and as the tab row inside it, on the pill of a plain screen. Each
// view is checked with ViewFit and the island's words with ViewWords; with
// KORVID_VIEW_PNG_DIR set, one sheet per presentation is saved there
// (<name>-expanded.png, <name>-full.png).
//
//   SectionGallery gallery({registry, center, queue, settings, [&] { queue.runDue(); }});
//   gallery.expectFits("timer", "timer-running");
//
// The registry must be the shared one whose view factories the feature
// registered; every section of the registry is on show (the tab row holds
// them all).

#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/IslandSizePreset.h"
#include "IslandCore/Island/SectionButtonPlacement.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "tests/UI/Gallery/ViewFit.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FeatureRegistry;
class LiveActivityCenter;
class MainQueue;
class PreviewIsland;
class QWidget;
class SettingsStore;

class SectionGallery {
public:
    struct Backends {
        FeatureRegistry& registry;
        LiveActivityCenter& center;
        MainQueue& queue;
        const SettingsStore& settings;
        // Lets the section's views catch up (the test's queue, Qt's events).
        std::function<void()> settle;
    };

    // A size of the island: a preset, with the custom factors when it is custom.
    struct IslandSize {
        const char* name;
        IslandSizePreset preset;
        double width = 1;
        double height = 1;
    };
    static const std::vector<IslandSize>& sizes();

    explicit SectionGallery(Backends backends);
    ~SectionGallery();

    // Whether a size and placement is checked (every one is pictured).
    using Checked = std::function<bool(IslandPresentation, const IslandSize&, SectionButtonPlacement)>;

    // Shows the section in every size and placement; returns what does not fit,
    // each fault prefixed with where it was seen.
    ViewFit::Findings shoot(const std::string& section, const std::string& name,
                            const std::vector<IslandPresentation>& presentations = {IslandPresentation::expanded,
                                                                                    IslandPresentation::full},
                            const Checked& checked = {});
    // shoot() at both presentations as the running test's expectation: each
    // finding fails it.
    void expectFits(const std::string& section, const std::string& name, const Checked& checked = {});

    // Called with the section's view each time it is shown, before it is
    // checked and pictured: puts the view in the state a test shows (a panel
    // opened, a switch turned on).
    void setPrepare(std::function<void(QWidget& body)> prepare) { prepare_ = std::move(prepare); }

    // Shows the section at every size and placement of `presentation` and
    // calls `look` with the section's view and a caption of the size and
    // placement (for the running test's messages).
    void forEachSize(const std::string& section, IslandPresentation presentation,
                     const std::function<void(QWidget& body, const QString& where)>& look);

    // The island as last shown, and the section's view in it.
    QWidget& window();
    QWidget* sectionBody();
    // Shows one size and placement (for a test that looks closer).
    void show(const std::string& section, IslandPresentation presentation, const IslandSize& size,
              SectionButtonPlacement placement);

private:
    Backends backends_;
    FakePanelWindows windows_;
    std::unique_ptr<PreviewIsland> island_;
    std::function<void(QWidget&)> prepare_;
};

#pragma once

// The state of the watch editor and everything it does that is not drawing:
// which screen shows (permission, template gallery, editor), the form's
// fields and their conversion to a rule, an outcome and a follow-up and
// back, the templates (apply, save, duplicate, rename, delete), the windows
// on offer with the chosen one and its still, the rule proposed for a drawn
// region, the live preview, and saving the watch.
//
// One model per opening of the editor window. The views edit it through its
// setters and redraw on changes(); the window tells it when it is on screen
// (setVisible): the windows load and the preview runs only while the editor
// screen is visible. Main queue only; the screen work (window list, captures,
// recognition) is the watch service's, off the main queue, and its answers
// are dropped once the model is gone or the state they were asked for has
// moved on (another window chosen, another region, another template).

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Watch/RegionWatch.h"
#include "IslandCore/Watch/WatchOutcome.h"
#include "IslandCore/Watch/WatchRule.h"
#include "IslandCore/Watch/WatchTemplate.h"
#include "IslandCore/Watch/WatchWindowSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Publisher.h"
#include "Platform/RasterImage.h"
#include "Platform/Subject.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class MainQueue;
class WatchService;

class WatchEditorModel {
public:
    // The form's rule choice, in the order the picker offers it.
    enum class RuleKind {
        textAppears,
        textMatches,
        textChanges,
        numberAtLeast,
        numberAtMost,
        pixelsChange,
        stopsChanging,
        progressBar,
        countdownEnds
    };
    // The form's follow-up choice, in the order the picker offers it.
    enum class FollowUpKind { none, openFile, runShortcut, startTimer };
    enum class Screen { permission, gallery, editor };

    static const std::vector<RuleKind>& ruleKinds();
    static const std::vector<FollowUpKind>& followUpKinds();
    static std::string toString(RuleKind kind);
    static std::string toString(FollowUpKind kind);
    static std::optional<RuleKind> ruleKindFromString(std::string_view text);
    static std::optional<FollowUpKind> followUpKindFromString(std::string_view text);
    // The localised titles the pickers show.
    static std::string title(RuleKind kind);
    static std::string title(FollowUpKind kind);

    // The threshold every "Region changes" rule is saved with.
    static constexpr double kPixelThreshold = 0.06;
    // The preview waits this long after a change before its first capture,
    // and this long between captures.
    static constexpr double kPreviewSettle = 0.4;
    static constexpr double kPreviewCycle = 1.5;
    // The longest text read that the preview shows.
    static constexpr int kPreviewTextLimit = 60;
    static Rect initialRegion() { return Rect(0.25, 0.4, 0.5, 0.2); }

    struct Backends {
        WatchService& service;
        MainQueue& queue;
        // Closes the editor window.
        std::function<void()> close{};
        // Identifiers of new watches and templates; empty: random UUIDs.
        std::function<UUID()> newID{};
    };

    // A new watch (no `existing`), from `watchTemplate` when one is given.
    WatchEditorModel(Backends backends, std::optional<RegionWatch> existing,
                     std::optional<WatchTemplate> watchTemplate = std::nullopt);
    ~WatchEditorModel();
    WatchEditorModel(const WatchEditorModel&) = delete;
    WatchEditorModel& operator=(const WatchEditorModel&) = delete;

    // Sent after every change of the state (also the service's templates and permission).
    Publisher<std::monostate> changes() const { return changes_.publisher(); }

    // ---- screens

    Screen screen() const;
    bool choosingTemplate() const { return choosingTemplate_; }
    // The window came on screen (true) or was hidden.
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // "Grant Access…": asks again through the service.
    void requestPermission();
    void close();

    // ---- the form

    const std::optional<RegionWatch>& existing() const { return existing_; }
    const std::optional<WatchTemplate>& currentTemplate() const { return template_; }
    const std::string& name() const { return name_; }
    RuleKind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    double number() const { return number_; }
    double seconds() const { return seconds_; }
    double percent() const { return percent_; }
    const WatchOutcome& outcome() const { return outcome_; }
    FollowUpKind followUpKind() const { return followUpKind_; }
    const std::string& followUpText() const { return followUpText_; }
    double followUpMinutes() const { return followUpMinutes_; }
    const std::string& proposal() const { return proposal_; }
    const std::string& notice() const { return notice_; }

    void setName(std::string name);
    void setKind(RuleKind kind);
    void setText(std::string text);
    void setNumber(double number);
    void setSeconds(double seconds);
    void setPercent(double percent);
    void setSound(bool on);
    void setAlert(bool on);
    void setFollowUpKind(FollowUpKind kind);
    void setFollowUpText(std::string text);
    void setFollowUpMinutes(double minutes);

    // The rule, follow-up and validity the form describes.
    WatchRule rule() const;
    WatchFollowUp followUp() const;
    bool ruleValid() const;
    // Model to form: the rule's kind and its value / the outcome and its follow-up.
    void load(const WatchRule& rule);
    void loadOutcome(const WatchOutcome& outcome);

    // Adds the watch (or updates the edited one) and closes; nothing without a chosen window.
    void save();
    // Updates the user template in use, or saves a new one from the form.
    void saveTemplate();
    // Whether the template button updates the template in use.
    bool updatesTemplate() const;

    // ---- the gallery

    // The built-in templates, then the user's.
    std::vector<WatchTemplate> galleryTemplates() const;
    void apply(const WatchTemplate& watchTemplate);
    void startFromScratch();
    // Back to the gallery (a new watch only).
    void showTemplates();
    void duplicate(const WatchTemplate& watchTemplate);
    void removeTemplate(const WatchTemplate& watchTemplate);
    const std::optional<WatchTemplate>& renaming() const { return renaming_; }
    const std::string& renameText() const { return renameText_; }
    void beginRename(const WatchTemplate& watchTemplate);
    void setRenameText(std::string text);
    bool canRename() const;
    void commitRename();
    void cancelRename();

    // ---- windows, still and region

    const std::vector<WatchWindow>& windows() const { return windows_; }
    const std::optional<std::uint32_t>& selectedID() const { return selectedID_; }
    std::optional<WatchWindow> selectedWindow() const;
    const std::optional<RasterImage>& snapshot() const { return snapshot_; }
    const Rect& region() const { return region_; }

    // Fetches the windows on offer and, for an edited watch, fills the form
    // from it and finds its window again. Run each time the editor screen shows.
    void loadWindows();
    // The user chose a window (or none) in the list: takes its still.
    void select(std::optional<std::uint32_t> windowID);
    void loadSnapshot();
    // The region while it is being drawn / once the drag ended (which proposes a rule).
    void setRegion(const Rect& region);
    void commitRegion();
    void propose();

    // ---- live preview

    const std::string& preview() const { return preview_; }
    bool previewMatches() const { return previewMatches_; }
    const std::optional<double>& previewProgress() const { return previewProgress_; }
    // What a preview run depends on: it restarts whenever this changes.
    std::string previewKey() const;
    bool isPreviewRunning() const { return previewRun_ != nullptr; }

private:
    struct PreviewRun;

    void changed();
    void updateTasks();
    void restartPreview();
    void stopPreview();
    void previewCycle(std::shared_ptr<PreviewRun> run);
    void fillFromExisting();
    WatchOutcome formOutcome() const;
    UUID freshID();

    Backends backends_;
    std::optional<RegionWatch> existing_;
    std::optional<WatchRule> initialRule_;

    bool choosingTemplate_ = false;
    std::optional<WatchTemplate> template_;
    std::vector<WatchWindow> windows_;
    std::optional<std::uint32_t> selectedID_;
    std::optional<RasterImage> snapshot_;
    Rect region_ = initialRegion();
    RuleKind kind_ = RuleKind::textAppears;
    std::string text_;
    double number_ = 100;
    double seconds_ = 10;
    double percent_ = 100;
    std::string name_;
    WatchOutcome outcome_;
    FollowUpKind followUpKind_ = FollowUpKind::none;
    std::string followUpText_;
    double followUpMinutes_ = 5;
    std::string proposal_;
    std::string preview_;
    bool previewMatches_ = false;
    std::optional<double> previewProgress_;
    std::string notice_;
    std::optional<WatchTemplate> renaming_;
    std::string renameText_;

    bool visible_ = false;
    bool editorShown_ = false;
    // Bumped by every selection change, so that a late still is dropped.
    std::uint64_t selectionGeneration_ = 0;
    std::shared_ptr<PreviewRun> previewRun_;
    std::string previewRunKey_;
    bool notifying_ = false;
    bool changedWhileNotifying_ = false;

    Subject<std::monostate> changes_;
    std::vector<Cancellable> subscriptions_;
    AliveToken alive_;
};

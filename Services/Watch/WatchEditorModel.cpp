#include "Services/Watch/WatchEditorModel.h"

#include "IslandCore/Watch/WatchEvaluator.h"
#include "IslandCore/Watch/WatchRegex.h"
#include "IslandCore/Watch/WatchTextSupport.h"
#include "Platform/MainQueue.h"
#include "Platform/RandomUUID.h"
#include "Services/Shell/AppResources.h"
#include "Services/Watch/WatchRuleText.h"
#include "Services/Watch/WatchService.h"
#include "Services/Watch/WatchTemplateText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using AppResources::localized;

struct KindName {
    WatchEditorModel::RuleKind kind;
    const char* name;
    const char* title;
};

constexpr std::array<KindName, 9> kRuleKinds{{
    {WatchEditorModel::RuleKind::textAppears, "textAppears", "Text appears"},
    {WatchEditorModel::RuleKind::textMatches, "textMatches", "Text matches a pattern"},
    {WatchEditorModel::RuleKind::textChanges, "textChanges", "Text changes"},
    {WatchEditorModel::RuleKind::numberAtLeast, "numberAtLeast", "Number reaches at least"},
    {WatchEditorModel::RuleKind::numberAtMost, "numberAtMost", "Number drops to at most"},
    {WatchEditorModel::RuleKind::pixelsChange, "pixelsChange", "Region changes"},
    {WatchEditorModel::RuleKind::stopsChanging, "stopsChanging", "Region stops changing"},
    {WatchEditorModel::RuleKind::progressBar, "progressBar", "Progress bar fills"},
    {WatchEditorModel::RuleKind::countdownEnds, "countdownEnds", "Countdown reaches zero"},
}};

struct FollowUpName {
    WatchEditorModel::FollowUpKind kind;
    const char* name;
    const char* title;
};

constexpr std::array<FollowUpName, 4> kFollowUpKinds{{
    {WatchEditorModel::FollowUpKind::none, "none", "Nothing else"},
    {WatchEditorModel::FollowUpKind::openFile, "openFile", "Open a file"},
    {WatchEditorModel::FollowUpKind::runShortcut, "runShortcut", "Run a Shortcut"},
    {WatchEditorModel::FollowUpKind::startTimer, "startTimer", "Start a timer"},
}};

// Spaces and tabs off both ends; line breaks stay.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string withArgument(std::string format, const std::string& argument) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, argument);
    return format;
}

// Whole minutes of a timer follow-up: rounded half away from zero, at least 1.
double minutesOf(double seconds) {
    if (!std::isfinite(seconds)) return 1;
    return std::max(1.0, std::round(seconds / 60.0));
}

}  // namespace

struct WatchEditorModel::PreviewRun {
    explicit PreviewRun(WatchWindow target, WatchRule watchRule, Rect area)
        : window(std::move(target)), rule(watchRule), region(area), evaluator(std::move(watchRule)) {}
    WatchWindow window;
    WatchRule rule;
    Rect region;
    WatchEvaluator evaluator;
    bool cancelled = false;
    WorkItem wait;
};

// ---- kinds

const std::vector<WatchEditorModel::RuleKind>& WatchEditorModel::ruleKinds() {
    static const std::vector<RuleKind> kinds = [] {
        std::vector<RuleKind> out;
        for (const KindName& entry : kRuleKinds) out.push_back(entry.kind);
        return out;
    }();
    return kinds;
}

const std::vector<WatchEditorModel::FollowUpKind>& WatchEditorModel::followUpKinds() {
    static const std::vector<FollowUpKind> kinds = [] {
        std::vector<FollowUpKind> out;
        for (const FollowUpName& entry : kFollowUpKinds) out.push_back(entry.kind);
        return out;
    }();
    return kinds;
}

std::string WatchEditorModel::toString(RuleKind kind) {
    for (const KindName& entry : kRuleKinds)
        if (entry.kind == kind) return entry.name;
    return {};
}

std::string WatchEditorModel::toString(FollowUpKind kind) {
    for (const FollowUpName& entry : kFollowUpKinds)
        if (entry.kind == kind) return entry.name;
    return {};
}

std::optional<WatchEditorModel::RuleKind> WatchEditorModel::ruleKindFromString(std::string_view text) {
    for (const KindName& entry : kRuleKinds)
        if (text == entry.name) return entry.kind;
    return std::nullopt;
}

std::optional<WatchEditorModel::FollowUpKind> WatchEditorModel::followUpKindFromString(std::string_view text) {
    for (const FollowUpName& entry : kFollowUpKinds)
        if (text == entry.name) return entry.kind;
    return std::nullopt;
}

std::string WatchEditorModel::title(RuleKind kind) {
    for (const KindName& entry : kRuleKinds)
        if (entry.kind == kind) return localized(entry.title);
    return {};
}

std::string WatchEditorModel::title(FollowUpKind kind) {
    for (const FollowUpName& entry : kFollowUpKinds)
        if (entry.kind == kind) return localized(entry.title);
    return {};
}

// ---- life

WatchEditorModel::WatchEditorModel(Backends backends, std::optional<RegionWatch> existing,
                                   std::optional<WatchTemplate> watchTemplate)
    : backends_(std::move(backends)), existing_(std::move(existing)) {
    if (!backends_.newID) backends_.newID = randomUUID;
    choosingTemplate_ = !existing_ && !watchTemplate;
    if (watchTemplate) {
        name_ = WatchTemplateText::name(*watchTemplate);
        outcome_ = watchTemplate->outcome;
        initialRule_ = watchTemplate->rule;
        template_ = std::move(watchTemplate);
    }
    // The gallery lists the service's templates and the permission picks the
    // screen: a change of either is a change of this state.
    // Both announce a value before they store it: the change is taken up
    // once it is stored.
    AliveToken::Guard alive = alive_.guard();
    const auto later = [this, alive](const auto&) {
        backends_.queue.post([this, alive] {
            if (alive) changed();
        });
    };
    backends_.service.templates().publisher().dropFirst().sink(later).store(subscriptions_);
    backends_.service.hasPermission().publisher().dropFirst().sink(later).store(subscriptions_);
}

WatchEditorModel::~WatchEditorModel() {
    alive_.expire();
    subscriptions_.clear();
    stopPreview();
}

void WatchEditorModel::changed() {
    // A subscriber that changes the state while it is told about a change
    // gets one more round afterwards instead of a nested one.
    if (notifying_) {
        changedWhileNotifying_ = true;
        return;
    }
    notifying_ = true;
    do {
        changedWhileNotifying_ = false;
        updateTasks();
        changes_.send(std::monostate{});
    } while (changedWhileNotifying_);
    notifying_ = false;
}

// ---- screens

WatchEditorModel::Screen WatchEditorModel::screen() const {
    if (!backends_.service.hasPermission().value()) return Screen::permission;
    if (choosingTemplate_) return Screen::gallery;
    return Screen::editor;
}

void WatchEditorModel::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
}

void WatchEditorModel::updateTasks() {
    const bool shown = visible_ && screen() == Screen::editor;
    if (shown && !editorShown_) {
        editorShown_ = true;
        restartPreview();
        loadWindows();
        return;
    }
    if (!shown && editorShown_) {
        editorShown_ = false;
        stopPreview();
        return;
    }
    if (shown && previewKey() != previewRunKey_) restartPreview();
}

void WatchEditorModel::requestPermission() {
    backends_.service.requestPermission();
    changed();
}

void WatchEditorModel::close() {
    if (backends_.close) backends_.close();
}

// ---- the form

void WatchEditorModel::setName(std::string name) {
    name_ = std::move(name);
    changed();
}

void WatchEditorModel::setKind(RuleKind kind) {
    kind_ = kind;
    changed();
}

void WatchEditorModel::setText(std::string text) {
    text_ = std::move(text);
    changed();
}

void WatchEditorModel::setNumber(double number) {
    number_ = number;
    changed();
}

void WatchEditorModel::setSeconds(double seconds) {
    seconds_ = seconds;
    changed();
}

void WatchEditorModel::setPercent(double percent) {
    percent_ = percent;
    changed();
}

void WatchEditorModel::setSound(bool on) {
    outcome_.sound = on;
    changed();
}

void WatchEditorModel::setAlert(bool on) {
    outcome_.alert = on;
    changed();
}

void WatchEditorModel::setFollowUpKind(FollowUpKind kind) {
    followUpKind_ = kind;
    changed();
}

void WatchEditorModel::setFollowUpText(std::string text) {
    followUpText_ = std::move(text);
    changed();
}

void WatchEditorModel::setFollowUpMinutes(double minutes) {
    followUpMinutes_ = minutes;
    changed();
}

WatchRule WatchEditorModel::rule() const {
    switch (kind_) {
    case RuleKind::textAppears: return WatchRule::textAppears(text_);
    case RuleKind::textMatches: return WatchRule::textMatches(text_);
    case RuleKind::textChanges: return WatchRule::textChanges();
    case RuleKind::numberAtLeast: return WatchRule::number(WatchComparison::atLeast, number_);
    case RuleKind::numberAtMost: return WatchRule::number(WatchComparison::atMost, number_);
    case RuleKind::pixelsChange: return WatchRule::pixelsChange(kPixelThreshold);
    case RuleKind::stopsChanging: return WatchRule::stopsChanging(seconds_);
    case RuleKind::progressBar: return WatchRule::progressBar(percent_ / 100.0);
    case RuleKind::countdownEnds: return WatchRule::countdownEnds();
    }
    return WatchRule::textChanges();
}

WatchFollowUp WatchEditorModel::followUp() const {
    const std::string value = trimmed(followUpText_);
    switch (followUpKind_) {
    case FollowUpKind::none: return WatchFollowUp::none();
    case FollowUpKind::openFile: return value.empty() ? WatchFollowUp::none() : WatchFollowUp::openFile(value);
    case FollowUpKind::runShortcut: return value.empty() ? WatchFollowUp::none() : WatchFollowUp::runShortcut(value);
    case FollowUpKind::startTimer: return WatchFollowUp::startTimer(followUpMinutes_ * 60.0);
    }
    return WatchFollowUp::none();
}

bool WatchEditorModel::ruleValid() const {
    switch (kind_) {
    case RuleKind::textAppears: return !trimmed(text_).empty();
    case RuleKind::textMatches: return !text_.empty() && WatchRegex::userPatternCompiles(text_);
    default: return true;
    }
}

void WatchEditorModel::load(const WatchRule& rule) {
    if (const auto* appears = rule.as<WatchRule::TextAppears>()) {
        kind_ = RuleKind::textAppears;
        text_ = appears->text;
    } else if (const auto* matches = rule.as<WatchRule::TextMatches>()) {
        kind_ = RuleKind::textMatches;
        text_ = matches->pattern;
    } else if (rule.as<WatchRule::TextChanges>()) {
        kind_ = RuleKind::textChanges;
    } else if (const auto* number = rule.as<WatchRule::Number>()) {
        kind_ = number->comparison == WatchComparison::atMost ? RuleKind::numberAtMost : RuleKind::numberAtLeast;
        number_ = number->target;
    } else if (rule.as<WatchRule::PixelsChange>()) {
        kind_ = RuleKind::pixelsChange;
    } else if (const auto* stops = rule.as<WatchRule::StopsChanging>()) {
        kind_ = RuleKind::stopsChanging;
        seconds_ = stops->seconds;
    } else if (const auto* bar = rule.as<WatchRule::ProgressBar>()) {
        kind_ = RuleKind::progressBar;
        percent_ = bar->threshold * 100.0;
    } else if (rule.as<WatchRule::CountdownEnds>()) {
        kind_ = RuleKind::countdownEnds;
    }
    changed();
}

void WatchEditorModel::loadOutcome(const WatchOutcome& outcome) {
    outcome_ = outcome;
    const auto& action = outcome.followUp.action;
    if (std::holds_alternative<WatchFollowUp::None>(action)) {
        followUpKind_ = FollowUpKind::none;
        followUpText_.clear();
    } else if (const auto* open = std::get_if<WatchFollowUp::OpenFile>(&action)) {
        followUpKind_ = FollowUpKind::openFile;
        followUpText_ = open->path;
    } else if (const auto* shortcut = std::get_if<WatchFollowUp::RunShortcut>(&action)) {
        followUpKind_ = FollowUpKind::runShortcut;
        followUpText_ = shortcut->name;
    } else if (const auto* timer = std::get_if<WatchFollowUp::StartTimer>(&action)) {
        followUpKind_ = FollowUpKind::startTimer;
        followUpMinutes_ = minutesOf(timer->seconds);
    }
    changed();
}

WatchOutcome WatchEditorModel::formOutcome() const {
    WatchOutcome outcome;
    outcome.sound = outcome_.sound;
    outcome.alert = outcome_.alert;
    outcome.followUp = followUp();
    return outcome;
}

UUID WatchEditorModel::freshID() { return backends_.newID(); }

void WatchEditorModel::save() {
    const auto window = selectedWindow();
    if (!window) return;
    RegionWatch watch;
    if (existing_) {
        watch = *existing_;
    } else {
        watch.id = freshID();
        watch.interval = RegionWatch::kDefaultInterval;
    }
    const auto& application = window->application;
    if (!name_.empty())
        watch.name = name_;
    else
        watch.name = application ? application->name : localized("Watch");
    watch.appBundleID = application ? std::optional<std::string>(application->bundleID) : std::nullopt;
    watch.appName = application ? application->name : "?";
    watch.windowTitle = window->title.value_or("");
    watch.windowID = window->windowID;
    watch.region = region_;
    watch.rule = rule();
    watch.outcome = formOutcome();
    watch.templateID = template_ ? std::optional<std::string>(template_->id) : std::nullopt;
    watch.enabled = true;
    if (existing_)
        backends_.service.update(std::move(watch));
    else
        backends_.service.add(std::move(watch));
    close();
}

bool WatchEditorModel::updatesTemplate() const { return template_ && !template_->isBuiltIn(); }

void WatchEditorModel::saveTemplate() {
    if (updatesTemplate()) {
        WatchTemplate copy = *template_;
        copy.rule = rule();
        copy.outcome = formOutcome();
        copy.adapts = false;
        backends_.service.saveTemplate(copy);
        template_ = std::move(copy);
        notice_ = localized("Template updated");
    } else {
        std::string name = trimmed(name_);
        if (name.empty()) name = localized("My template");
        WatchTemplate made{freshID().toString(),
                           std::move(name),
                           template_ ? template_->symbol : std::string("eye"),
                           rule(),
                           formOutcome(),
                           false};
        backends_.service.saveTemplate(made);
        template_ = std::move(made);
        notice_ = localized("Saved as a template");
    }
    changed();
}

// ---- the gallery

std::vector<WatchTemplate> WatchEditorModel::galleryTemplates() const {
    std::vector<WatchTemplate> list = WatchTemplate::builtIns();
    for (const WatchTemplate& own : backends_.service.templates().value()) list.push_back(own);
    return list;
}

void WatchEditorModel::apply(const WatchTemplate& watchTemplate) {
    template_ = watchTemplate;
    load(watchTemplate.rule);
    loadOutcome(watchTemplate.outcome);
    name_ = WatchTemplateText::name(watchTemplate);
    proposal_.clear();
    choosingTemplate_ = false;
    changed();
}

void WatchEditorModel::startFromScratch() {
    choosingTemplate_ = false;
    changed();
}

void WatchEditorModel::showTemplates() {
    if (existing_) return;
    choosingTemplate_ = true;
    changed();
}

void WatchEditorModel::duplicate(const WatchTemplate& watchTemplate) {
    backends_.service.duplicateTemplate(watchTemplate);
}

void WatchEditorModel::removeTemplate(const WatchTemplate& watchTemplate) {
    if (watchTemplate.isBuiltIn()) return;
    backends_.service.removeTemplate(watchTemplate.id);
}

void WatchEditorModel::beginRename(const WatchTemplate& watchTemplate) {
    if (watchTemplate.isBuiltIn()) return;
    renameText_ = watchTemplate.name;
    renaming_ = watchTemplate;
    changed();
}

void WatchEditorModel::setRenameText(std::string text) {
    renameText_ = std::move(text);
    changed();
}

bool WatchEditorModel::canRename() const { return renaming_ && !trimmed(renameText_).empty(); }

void WatchEditorModel::commitRename() {
    if (!canRename()) return;
    WatchTemplate renamed = *renaming_;
    renamed.name = trimmed(renameText_);
    renaming_.reset();
    backends_.service.saveTemplate(std::move(renamed));
    changed();
}

void WatchEditorModel::cancelRename() {
    renaming_.reset();
    changed();
}

// ---- windows, still and region

std::optional<WatchWindow> WatchEditorModel::selectedWindow() const {
    if (!selectedID_) return std::nullopt;
    for (const WatchWindow& window : windows_)
        if (window.windowID == *selectedID_) return window;
    return std::nullopt;
}

void WatchEditorModel::loadWindows() {
    if (initialRule_ && !existing_ && !selectedID_) load(*initialRule_);
    AliveToken::Guard alive = alive_.guard();
    backends_.service.pickableWindows([this, alive](std::vector<WatchWindow> windows) {
        if (!alive) return;
        windows_ = std::move(windows);
        if (!existing_) {
            changed();
            return;
        }
        fillFromExisting();
        loadSnapshot();
    });
}

void WatchEditorModel::fillFromExisting() {
    const RegionWatch& watch = *existing_;
    name_ = watch.name;
    region_ = watch.region;
    load(watch.rule);
    loadOutcome(watch.outcome);
    template_.reset();
    if (watch.templateID)
        for (const WatchTemplate& candidate : galleryTemplates())
            if (candidate.id == *watch.templateID) {
                template_ = candidate;
                break;
            }
    // The stored window, else a window of the same application with exactly the same title.
    std::optional<std::uint32_t> found;
    for (const WatchWindow& window : windows_)
        if (window.windowID == watch.windowID) {
            found = window.windowID;
            break;
        }
    if (!found)
        for (const WatchWindow& window : windows_) {
            const std::optional<std::string> bundleID =
                window.application ? std::optional<std::string>(window.application->bundleID) : std::nullopt;
            if (bundleID == watch.appBundleID && window.title && *window.title == watch.windowTitle) {
                found = window.windowID;
                break;
            }
        }
    selectedID_ = found;
    ++selectionGeneration_;
}

void WatchEditorModel::select(std::optional<std::uint32_t> windowID) {
    selectedID_ = windowID;
    ++selectionGeneration_;
    loadSnapshot();
}

void WatchEditorModel::loadSnapshot() {
    snapshot_.reset();
    const auto window = selectedWindow();
    changed();
    if (!window) return;
    const std::uint64_t generation = selectionGeneration_;
    AliveToken::Guard alive = alive_.guard();
    backends_.service.capture(*window, Rect(0, 0, 1, 1),
                              [this, alive, generation, window](std::optional<RasterImage> image) {
                                  // A still of a window that is no longer the chosen one is not shown.
                                  if (!alive || generation != selectionGeneration_) return;
                                  snapshot_ = std::move(image);
                                  if (name_.empty())
                                      name_ = window->application ? window->application->name : localized("Watch");
                                  changed();
                              });
}

void WatchEditorModel::setRegion(const Rect& region) {
    if (region == region_) return;
    region_ = region;
    changed();
}

void WatchEditorModel::commitRegion() { propose(); }

void WatchEditorModel::propose() {
    if (!template_ || !template_->adapts) return;
    const auto window = selectedWindow();
    if (!window) return;
    const std::uint64_t generation = selectionGeneration_;
    const Rect region = region_;
    const WatchTemplate asked = *template_;
    AliveToken::Guard alive = alive_.guard();
    backends_.service.probe(
        *window, region, [this, alive, generation, region, asked](std::optional<WatchService::ProbeResult> result) {
            if (!alive || !result) return;
            // Only for the window, region and template it was asked for.
            if (generation != selectionGeneration_ || !(region == region_) || template_ != asked) return;
            const WatchRule proposed = asked.proposedRule(result->text, result->aspectRatio);
            load(proposed);
            proposal_ = withArgument(localized("Proposed for this region: %@"), WatchRuleText::describe(proposed));
            changed();
        });
}

// ---- live preview

std::string WatchEditorModel::previewKey() const {
    const nlohmann::json region = {region_.origin.x, region_.origin.y, region_.size.width, region_.size.height};
    const std::string window = std::to_string(selectedID_.value_or(0));
    const std::string ruleText = ruleValid() ? rule().toJson().dump() : std::string("-");
    return window + "|" + region.dump() + "|" + ruleText;
}

void WatchEditorModel::stopPreview() {
    if (previewRun_) {
        previewRun_->cancelled = true;
        previewRun_->wait.cancel();
        previewRun_.reset();
    }
}

void WatchEditorModel::restartPreview() {
    stopPreview();
    previewRunKey_ = previewKey();
    preview_.clear();
    previewMatches_ = false;
    previewProgress_.reset();
    const auto window = selectedWindow();
    if (!window || !ruleValid()) return;
    auto run = std::make_shared<PreviewRun>(*window, rule(), region_);
    previewRun_ = run;
    AliveToken::Guard alive = alive_.guard();
    run->wait = backends_.queue.postAfter(kPreviewSettle, [this, alive, run] {
        if (alive) previewCycle(run);
    });
}

void WatchEditorModel::previewCycle(std::shared_ptr<PreviewRun> run) {
    if (run->cancelled) return;
    AliveToken::Guard alive = alive_.guard();
    const auto again = [this, alive, run] {
        run->wait = backends_.queue.postAfter(kPreviewCycle, [this, alive, run] {
            if (alive) previewCycle(run);
        });
    };
    backends_.service.capture(run->window, run->region, [this, alive, run, again](std::optional<RasterImage> image) {
        if (!alive || run->cancelled) return;
        if (!image) {
            preview_ = localized("Couldn't capture that window");
            changed();
            again();
            return;
        }
        backends_.service.observe(
            std::move(*image), run->rule, backends_.queue.now(),
            [this, alive, run, again](WatchObservation observation) {
                if (!alive || run->cancelled) return;
                const WatchEvaluation evaluation = run->evaluator.evaluate(observation);
                std::string detail;
                if (observation.text)
                    detail = "\u201C" + WatchTextSupport::shortened(*observation.text, kPreviewTextLimit) + "\u201D";
                else if (!evaluation.status.empty())
                    detail = evaluation.status;
                else
                    detail = localized("pixels sampled");
                preview_ = localized("Read") + ": " + detail + " \u2014 " +
                           (evaluation.satisfied ? localized("matches now") : localized("not yet"));
                previewMatches_ = evaluation.satisfied;
                previewProgress_ = evaluation.progress;
                changed();
                again();
            });
    });
}

#include "Services/AIUsage/AIUsageService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/SoundPlayer.h"
#include "Platform/Workspace.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/AppResources.h"
#include "Platform/BoundedProcessRunner.h"
#include "Platform/LocalFiles.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

WingTint tintFor(AIUsageSupport::LimitLevel level) {
    switch (level) {
    case AIUsageSupport::LimitLevel::critical: return WingTint::systemRed();
    case AIUsageSupport::LimitLevel::warning: return WingTint::systemOrange();
    case AIUsageSupport::LimitLevel::normal: break;
    }
    return WingTint::accent();
}

}  // namespace

AIUsageService::AIUsageService(Backends backends, Configuration configuration)
    : backends_(std::move(backends)), configuration_(std::move(configuration)) {}

AIUsageService::~AIUsageService() {
    alive_.expire();
    cancellables_.clear();
    if (process_) process_->stop();
    process_.reset();
}

void AIUsageService::setActive(bool active) {
    running_ = active;
    if (!active) {
        stop();
        return;
    }
    if (!cancellables_.empty()) {
        restart();
        return;
    }
    AliveToken::Guard life = alive_.guard();
    MainQueue* queue = &backends_.queue;
    cancellables_.push_back(
        combineLatest(backends_.settings.aiLiveTools.publisher(), backends_.settings.aiLiveMinutes.publisher())
            .dropFirst()
            .sink([this, life, queue](const auto&) {
                queue->post([this, life] {
                    if (life) restart();
                });
            }));
    restart();
}

void AIUsageService::setPeriod(Period period) {
    if (period == period_.value()) return;
    period_.set(period);
    restart();
}

std::vector<std::string> AIUsageService::watchArguments() const {
    std::vector<std::string> arguments = {"watch",
                                          "--db",
                                          archivePath().string(),
                                          "--period",
                                          std::string(kUsagePeriodNames.toString(period_.value())),
                                          "--interval",
                                          "60"};
    const auto& tools = backends_.settings.aiLiveTools.value();
    if (!tools.empty()) {
        std::string joined;
        for (const auto& tool : tools) joined += (joined.empty() ? "" : ",") + tool;
        arguments.insert(arguments.end(),
                         {"--live", joined, "--live-minutes",
                          std::to_string(std::max(backends_.settings.aiLiveMinutes.value(), kMinimumLiveMinutes))});
    }
    return arguments;
}

bool AIUsageService::helperIsPresent() const { return LocalFiles::isExecutableFile(configuration_.helper); }

void AIUsageService::restart() {
    if (process_) {
        process_->stop();
        process_.reset();
    }
    if (!running_) return;
    if (!helperIsPresent()) {
        error_.set(AppResources::localized("The usage helper isn't bundled (build with scripts/run)."));
        return;
    }

    const uint64_t generation = ++generation_;
    AliveToken::Guard life = alive_.guard();
    auto child = backends_.children(
        LineStreamChild::Spec{configuration_.helper, watchArguments(), configuration_.environment, kMaxLineBytes},
        [this, life](const std::string& line) {
            if (life) handle(line);
        },
        [this, life, generation](int32_t) {
            if (life) exited(generation);
        });
    if (const std::error_code launch = child->start()) {
        error_.set(launch.message());
        return;
    }
    process_ = std::move(child);
}

void AIUsageService::stop() {
    if (process_) {
        process_->stop();
        process_.reset();
    }
    backends_.activities.end(kWingID);
}

void AIUsageService::refresh() {
    if (process_) process_->send("refresh");
}

void AIUsageService::handle(const std::string& line) {
    auto message = AIUsageSupport::parse(line);
    if (!message) return;
    if (const UsageSnapshot* snapshot = message->snapshot()) {
        restartAttempts_ = 0;
        snapshot_.set(*snapshot);
        error_.set(std::nullopt);
        updatedAt_.set(backends_.queue.now());
        updateActivity(*snapshot);
        if (backends_.settings.aiLimitAlerts.value())
            for (const auto& alert : alerts_.update(snapshot->limits)) announce(alert);
    } else if (const UsageMessage::Error* error = message->error()) {
        error_.set(error->message);
    }
}

void AIUsageService::exited(uint64_t generation) {
    if (generation != generation_ || !process_) return;
    process_.reset();
    if (!running_) return;
    ++restartAttempts_;
    if (restartAttempts_ > kMaxRestartsInARow) {
        error_.set(AppResources::localized("The usage helper keeps stopping."));
        return;
    }
    const double delay = std::min(std::pow(2.0, static_cast<double>(restartAttempts_)), kMaxRestartDelay);
    AliveToken::Guard life = alive_.guard();
    backends_.queue.postAfter(delay, [this, life] {
        if (life) restart();
    });
}

void AIUsageService::detectCLIs() {
    if (!helperIsPresent()) return;
    BoundedProcessRunner::Request request;
    request.executable = configuration_.helper;
    request.arguments = {"detect-cli"};
    request.environment = configuration_.environment;
    request.timeout = kDetectTimeout;
    request.outputLimit = kDetectOutputLimit;
    AliveToken::Guard life = alive_.guard();
    // The run belongs to the service: a new detection or the service going ends it.
    detectRun_ = BoundedProcessRunner::run(std::move(request), backends_.queue,
                                           [this, life](BoundedProcessRunner::Output output) {
                                               if (!life) return;
                                               // One "cli" line, possibly with its line feed.
                                               std::string_view text = output.stdout;
                                               while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                                                   text.remove_suffix(1);
                                               const auto message = AIUsageSupport::parse(text);
                                               if (const UsageMessage::Cli* cli = message ? message->cli() : nullptr)
                                                   detectedCLIs_.set(cli->found);
                                           });
}

bool AIUsageService::canOpenFullReport() const {
    return backends_.workspace.application(kDesktopApplication).has_value();
}

void AIUsageService::openFullReport() {
    if (auto application = backends_.workspace.application(kDesktopApplication))
        backends_.workspace.launchApplication(*application);
}

void AIUsageService::revealArchive() { backends_.workspace.revealFile(archivePath()); }

std::optional<AIUsageSupport::Display> AIUsageService::display(const UsageSnapshot::Limit& limit) const {
    return AIUsageSupport::display(limit, backends_.settings.aiShowRemaining.value());
}

std::optional<UsageSnapshot::Limit> AIUsageService::currentHeadline() const {
    const auto& snapshot = snapshot_.value();
    if (!snapshot) return std::nullopt;
    return AIUsageSupport::headline(snapshot->limits);
}

double AIUsageService::wingProgress() const {
    const auto headline = currentHeadline();
    return headline && headline->usedPct ? *headline->usedPct / 100.0 : 0.0;
}

std::string AIUsageService::wingText() const {
    const auto headline = currentHeadline();
    if (headline)
        if (auto shown = display(*headline)) return shown->text;
    return "\u2014";
}

void AIUsageService::updateActivity(const UsageSnapshot& snapshot) {
    if (backends_.settings.aiLiveActivity.value()) {
        const auto headline = AIUsageSupport::headline(snapshot.limits);
        if (headline && headline->isCurrent()) {
            AliveToken::Guard life = alive_.guard();
            auto activity = std::make_shared<LiveActivity>();
            activity->id = kWingID;
            activity->sectionID = kSectionID;
            activity->wingWidth = kWingWidth;
            activity->leading = [this, life] {
                if (!life) return WingContent{};
                const auto current = currentHeadline();
                const WingTint tint = tintFor(AIUsageSupport::level(current ? current->usedPct : std::nullopt));
                return WingContent::ring(wingProgress(), tint, kWingSymbol);
            };
            activity->trailing = [this, life] {
                if (!life) return WingContent{};
                return WingContent::text(wingText(), WingTint::primaryText());
            };
            activity->contentChanged =
                merge(snapshot_.publisher().map([](const auto&) { return std::monostate{}; }),
                      backends_.settings.aiShowRemaining.publisher().map([](const auto&) { return std::monostate{}; }))
                    .receiveOn(backends_.queue);
            backends_.activities.post(std::move(activity), ActivityPriority::ambient);
            return;
        }
    }
    backends_.activities.end(kWingID);
}

void AIUsageService::announce(const LimitAlertTracker::Alert& alert) {
    backends_.sounds.play(kAlertSound);
    const std::string text = AIUsageSupport::alertText(alert.limit, alert.threshold);
    const WingTint tint = alert.threshold >= 95 ? WingTint::systemRed() : WingTint::systemOrange();
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kAlertWingID;
    activity->sectionID = kSectionID;
    activity->wingWidth = WingMetrics::wingWidth(text, 74, 140);
    activity->leading = [tint] { return WingContent::icon(kAlertSymbol, tint); };
    activity->trailing = [text, tint] { return WingContent::text(text, tint); };
    backends_.activities.post(std::move(activity), ActivityPriority::alert, kAlertSeconds);
}

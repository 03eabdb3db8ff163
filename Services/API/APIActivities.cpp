#include "Services/API/APIActivities.h"

#include "IslandCore/API/APIValidation.h"
#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Island/ActivityPriority.h"
#include "Services/Island/WingMetrics.h"

#include <algorithm>

namespace {

// After the centre's own expiry check (0.01 s past the deadline).
constexpr double kCleanupGrace = 0.05;
// While the centre still holds an expired post (hidden by a profile), look again this often.
constexpr double kCleanupRetry = 1.0;

WingTint tintOf(const std::optional<std::string>& tint) {
    if (tint)
        if (const auto colour = APIValidation::rgb(*tint))
            return WingTint::rgb(colour->red, colour->green, colour->blue);
    return WingTint::accent();
}

int64_t priorityOf(const std::optional<APIPriority>& priority) {
    if (!priority) return ActivityPriority::ongoing;
    switch (*priority) {
    case APIPriority::low: return ActivityPriority::ambient;
    case APIPriority::normal: return ActivityPriority::ongoing;
    case APIPriority::high: return ActivityPriority::imminent;
    }
    return ActivityPriority::ongoing;
}

std::string wingIDOf(const std::string& clientID, const std::string& id) { return "api." + clientID + "." + id; }

}  // namespace

const ActivityRequest* APIActivities::requestIn(const std::shared_ptr<State>& state, const std::string& wingID) {
    if (!state) return nullptr;
    const auto it = state->items.find(wingID);
    return it == state->items.end() ? nullptr : &it->second;
}

APIActivities::APIActivities(Backends backends) : backends_(backends) {}

APIActivities::~APIActivities() = default;

std::vector<std::string> APIActivities::ids(const APIClient& client) const {
    std::vector<std::string> ids;
    for (const auto& [wingID, owner] : owners_)
        if (owner.clientID == client.id) ids.push_back(owner.id);
    std::ranges::sort(ids);
    return ids;
}

bool APIActivities::set(const std::string& id, const ActivityRequest& request, const APIClient& client) {
    const std::string wingID = wingIDOf(client.id, id);
    const bool isNew = !state_->items.contains(wingID);
    if (isNew && ids(client).size() >= kMaxPerClient)
        throw APIError(409, "too_many_activities",
                       "An app can show " + std::to_string(kMaxPerClient) + " activities; end one first");

    state_->items[wingID] = request;
    owners_[wingID] = Ownership{client.id, id};
    clientOf_[wingID] = client;
    state_->revision.set(state_->revision.value() + 1);

    const WingTint tint = tintOf(request.tint);
    auto activity = std::make_shared<LiveActivity>();
    activity->id = wingID;
    activity->wingWidth = WingMetrics::wingWidth(request.text, 56, 140);
    std::weak_ptr<State> weakState = state_;
    activity->leading = [weakState, wingID, tint] {
        const auto state = weakState.lock();
        const ActivityRequest* found = requestIn(state, wingID);
        if (!found) return WingContent::icon("app.badge.fill", tint);
        const ActivityRequest& r = *found;
        if (r.progress) return WingContent::ring(r.progress, tintOf(r.tint), r.icon);
        return WingContent::icon(r.icon.value_or("app.badge.fill"), tintOf(r.tint));
    };
    activity->trailing = [weakState, wingID, fallback = request.text] {
        const auto state = weakState.lock();
        const ActivityRequest* found = requestIn(state, wingID);
        if (!found) return WingContent::text(fallback, WingTint::primaryText());
        const ActivityRequest& r = *found;
        return WingContent::text(r.text, r.tint ? tintOf(r.tint) : WingTint::primaryText());
    };
    activity->contentChanged = state_->revision.publisher().map([](const int64_t&) { return std::monostate{}; });
    AliveToken::Guard life = alive_.guard();
    activity->onTap = [this, life, wingID] {
        if (life) click(wingID);
    };
    backends_.centre.post(activity, priorityOf(request.priority), request.expiresIn);
    if (request.expiresIn) scheduleCleanup(wingID, activity, *request.expiresIn + kCleanupGrace);
    return isNew;
}

void APIActivities::scheduleCleanup(const std::string& wingID, LiveActivityRef posted, double delay) {
    AliveToken::Guard life = alive_.guard();
    backends_.queue.postAfter(delay, [this, life, wingID, posted] {
        if (!life) return;
        const LiveActivityRef held = backends_.centre.activity(wingID);
        if (!held) {
            // The centre dropped the wing; drop what we kept for it, unless a
            // newer post of the same id was ended and set again meanwhile.
            if (state_->items.contains(wingID)) forget(wingID);
            return;
        }
        // Still our expired post (kept hidden by a profile): look again later.
        // A different post replaced it and has its own clean-up, if any.
        if (held == posted) scheduleCleanup(wingID, posted, kCleanupRetry);
    });
}

void APIActivities::forget(const std::string& wingID) {
    state_->items.erase(wingID);
    owners_.erase(wingID);
    clientOf_.erase(wingID);
    state_->revision.set(state_->revision.value() + 1);
}

bool APIActivities::end(const std::string& id, const APIClient& client) {
    const std::string wingID = wingIDOf(client.id, id);
    if (!state_->items.contains(wingID)) return false;
    backends_.centre.end(wingID);
    forget(wingID);
    return true;
}

void APIActivities::endAll(const std::string& clientID) {
    const auto owners = owners_;
    for (const auto& [wingID, owner] : owners) {
        if (owner.clientID != clientID) continue;
        backends_.centre.end(wingID);
        forget(wingID);
    }
    if (const auto alert = shownAlerts_.find(clientID); alert != shownAlerts_.end()) {
        backends_.centre.end(alert->second);
        shownAlerts_.erase(alert);
    }
}

void APIActivities::alert(const AlertRequest& request, const APIClient& client) {
    const WingTint tint = tintOf(request.tint);
    if (request.sound) backends_.sounds.play(*request.sound);
    ++alertNumber_;
    const std::string wingID = "api.alert." + client.id + "." + std::to_string(alertNumber_);
    auto activity = std::make_shared<LiveActivity>();
    activity->id = wingID;
    activity->wingWidth = WingMetrics::wingWidth(request.text, 56, 140);
    activity->leading = [symbol = request.icon.value_or("bell.fill"), tint] { return WingContent::icon(symbol, tint); };
    activity->trailing = [text = request.text, tint] { return WingContent::text(text, tint); };
    backends_.centre.post(activity, ActivityPriority::alert, request.duration.value_or(kAlertDuration));
    if (const auto previous = shownAlerts_.find(client.id); previous != shownAlerts_.end())
        if (backends_.centre.activity(previous->second)) backends_.centre.end(previous->second);
    shownAlerts_[client.id] = wingID;
}

void APIActivities::click(const std::string& wingID) {
    const auto owner = owners_.find(wingID);
    if (owner == owners_.end()) return;
    const Ownership ownership = owner->second;
    const APIClient client = clientOf_.at(wingID);
    if (owner_) owner_->activityClicked(ownership.clientID, ownership.id);
    const auto item = state_->items.find(wingID);
    if (item != state_->items.end() && item->second.url) open(*item->second.url, client);
}

void APIActivities::open(const std::string& link, const APIClient& client) {
    if (!APIValidation::isOpenableURL(link)) return;
    const auto url = URL::parse(link);
    if (!url) return;
    // Asking the desktop for the link's application runs a program: off the main thread.
    AliveToken::Guard life = alive_.guard();
    Workspace* workspace = &backends_.workspace;
    MainQueue* queue = &backends_.queue;
    lookups_.post([this, life, workspace, queue, url = *url, link, client] {
        auto application = workspace->applicationToOpen(url);
        queue->post([this, life, url, link, client, application = std::move(application)] {
            if (!life || !application) return;
            std::string scheme = url.scheme().value_or("");
            for (char& c : scheme)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            const bool approved = owner_ && owner_->hasApproved(scheme, client.id);
            if (!APIValidation::needsConfirmation(link) || approved) {
                backends_.workspace.openURL(url);
                return;
            }
            const std::string target = application->name.empty() ? application->id : application->name;
            backends_.consent.askToOpen(client.name, target, link,
                                        [this, life, url, scheme, clientID = client.id](bool allowed) {
                                            if (!allowed || !life) return;
                                            if (owner_) owner_->approve(scheme, clientID);
                                            backends_.workspace.openURL(url);
                                        });
        });
    });
}

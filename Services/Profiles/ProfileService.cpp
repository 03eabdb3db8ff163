#include "Services/Profiles/ProfileService.h"

#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Profiles/ProfileSet.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "Platform/FileChooser.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/OwnFolders.h"
#include "Platform/RandomUUID.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Profiles/ContextService.h"
#include "Platform/OwnedFile.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/AppResources.h"
#include "Services/Shell/SaveRetry.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <tuple>

struct ProfileService::Parts {
    explicit Parts(Backends b) : backends(std::move(b)), file(backends.file, kSizeLimit) {}
    Backends backends;
    StoreFile file;
    // A write of the file that failed is made again by itself, and once more when the service goes.
    SaveRetry saveRetry;
};

namespace {

// Fills each "%@" of a format with the next text, in order; the texts are
// not searched again, so a "%@" inside one stays as it is.
std::string fill(const std::string& format, std::initializer_list<std::string> texts) {
    std::string out;
    auto next = texts.begin();
    size_t at = 0;
    while (true) {
        const size_t found = format.find("%@", at);
        if (found == std::string::npos || next == texts.end()) break;
        out.append(format, at, found - at);
        out += *next++;
        at = found + 2;
    }
    out.append(format, at, std::string::npos);
    return out;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

ProfileService::ProfileService(Backends backends) : parts_(std::make_unique<Parts>(std::move(backends))) {
    ProfileSet set{ProfileSupport::builtInProfiles(), ProfileSupport::builtInRules()};
    constexpr std::string_view instead = "the built-in profiles are used";
    if (auto json = parts_->file.read(instead)) {
        try {
            set = ProfileSet::fromJson(*json);
        } catch (const ProfileDecodingError& failure) {
            parts_->file.reject(failure.what(), instead);
        }
    }
    set.completeBuiltIns();
    profiles_.set(std::move(set.profiles));
    rules_.set(std::move(set.rules));
}

ProfileService::~ProfileService() {
    if (parts_) parts_->saveRetry.flush();
    alive_.expire();
    deadlineWork_.cancel();
    if (parts_) parts_->backends.activities.isSuppressed = nullptr;
}

double ProfileService::holdTime() const {
    if (!parts_) return 3;
    return ProfileSupport::holdSeconds(parts_->backends.settings.profileHoldSeconds.value());
}

void ProfileService::start() {
    if (started_ || !parts_) return;
    started_ = true;
    Backends& b = parts_->backends;
    b.context.start();
    engine_.holdTime = holdTime();
    AliveToken::Guard life = alive_.guard();
    auto later = [this, life, &b] {
        b.queue.post([this, life] {
            if (life) evaluate();
        });
    };
    cancellables_.push_back(b.context.snapshot.sink([later](const ContextSnapshot&) { later(); }));
    // The three settings; each change is evaluated after it is stored.
    for (auto* publisher : {&b.settings.profilesEnabled, &b.settings.profilesPaused})
        cancellables_.push_back(publisher->publisher().dropFirst().sink([later](bool) { later(); }));
    cancellables_.push_back(b.settings.profileHoldSeconds.publisher().dropFirst().sink([this, life, &b](double) {
        b.queue.post([this, life] {
            if (!life) return;
            engine_.holdTime = holdTime();
            evaluate();
        });
    }));
    cancellables_.push_back(b.settings.profilesEnabled.publisher().dropFirst().sink([this, life, &b](bool) {
        b.queue.post([this, life] {
            if (life) updateMinuteTicks();
        });
    }));
    updateMinuteTicks();
}

ContextSnapshot ProfileService::currentSnapshot() const {
    ContextSnapshot snapshot = parts_->backends.context.snapshot.value();
    snapshot.now = parts_->backends.queue.now();
    return snapshot;
}

void ProfileService::evaluate() {
    if (!parts_) return;
    Backends& b = parts_->backends;
    deadlineWork_.cancel();
    if (!b.settings.profilesEnabled.value()) {
        if (decision_.value().profileID == ProfileSupport::defaultProfileID && !decision_.value().manual) return;
        engine_ = ProfileEngine(holdTime());
        publish(engine_.active());
        return;
    }
    engine_.evaluate(rules_.value(), currentSnapshot(), b.settings.profilesPaused.value(), b.calendar());
    if (engine_.active() != decision_.value()) publish(engine_.active());
    if (std::optional<Date> deadline = engine_.pendingDeadline()) {
        const double delay = std::max(0.0, deadline->secondsSince(b.queue.now())) + 0.05;
        AliveToken::Guard life = alive_.guard();
        deadlineWork_ = b.queue.postAfter(delay, [this, life] {
            if (life) evaluate();
        });
    }
}

void ProfileService::publish(const Decision& decision) {
    const bool profileChanged = decision.profileID != decision_.value().profileID;
    decision_.set(decision);
    if (parts_) {
        LiveActivityCenter& activities = parts_->backends.activities;
        AliveToken::Guard life = alive_.guard();
        activities.isSuppressed = [this, life](const std::string& id) {
            if (!life) return false;
            const IslandProfile* active = ProfileSupport::activeProfile(profiles_.value(), decision_.value().profileID);
            return active && active->suppresses(id);
        };
        // Suppressed wings leave the queue; re-admitted ones keep what is
        // left of their dismissal time.
        activities.refreshSuppression();
    }
    if (profileChanged)
        Log::island().info("Profile \u2192 %{public}s rule=%{public}s", decision.profileID,
                           decision.ruleID.value_or("-"));
}

std::optional<IslandProfile> ProfileService::activeProfile() const {
    const IslandProfile* active = ProfileSupport::activeProfile(profiles_.value(), decision_.value().profileID);
    return active ? std::optional<IslandProfile>(*active) : std::nullopt;
}

Publisher<std::optional<IslandProfile>> ProfileService::activeProfileChanges() const {
    // From the announced values: a published value is announced before it is stored.
    return combineLatest(decision_.publisher(), profiles_.publisher())
        .map([](const std::tuple<Decision, std::vector<IslandProfile>>& now) {
            const IslandProfile* active = ProfileSupport::activeProfile(std::get<1>(now), std::get<0>(now).profileID);
            return active ? std::optional<IslandProfile>(*active) : std::nullopt;
        })
        .removeDuplicates();
}

IslandProfile ProfileService::activeProfileForDisplay() const {
    for (const IslandProfile& profile : profiles_.value())
        if (profile.id == decision_.value().profileID) return profile;
    return ProfileSupport::builtInProfiles().front();
}

std::string ProfileService::explanation() const {
    const std::string name = activeProfileForDisplay().name;
    const Decision& d = decision_.value();
    if (d.manual) return fill(AppResources::localized("%@ (chosen by you)"), {name});
    if (d.ruleID)
        for (const ProfileRule& rule : rules_.value())
            if (rule.id == *d.ruleID) {
                std::string reasons;
                for (const ProfileCondition& reason : d.reasons) {
                    if (!reasons.empty()) reasons += ", ";
                    reasons += reason.summary();
                }
                return fill(AppResources::localized("%@ \u2014 rule \u201c%@\u201d: %@"), {name, rule.name, reasons});
            }
    if (parts_ && parts_->backends.settings.profilesPaused.value())
        return fill(AppResources::localized("%@ (automatic switching paused)"), {name});
    return fill(AppResources::localized("%@ (no rule matches)"), {name});
}

void ProfileService::choose(const std::string& profileID) {
    if (!parts_) return;
    engine_.setManual(profileID, rules_.value(), currentSnapshot(), parts_->backends.calendar());
    publish(engine_.active());
}

void ProfileService::save() {
    if (!parts_) return;
    writeFile();
    updateMinuteTicks();
    evaluate();
}

void ProfileService::writeFile() {
    MainQueue& queue = parts_->backends.queue;
    // The retry dies with the service's parts.
    parts_->saveRetry.saved(parts_->file.write(ProfileSet{profiles_.value(), rules_.value()}, queue.now()), queue,
                            [this] { writeFile(); });
}

void ProfileService::updateMinuteTicks() {
    if (!parts_) return;
    Backends& b = parts_->backends;
    bool needed = false;
    if (b.settings.profilesEnabled.value())
        for (const ProfileRule& rule : rules_.value())
            if (rule.enabled && std::any_of(rule.conditions.begin(), rule.conditions.end(),
                                            [](const ProfileCondition& c) { return c.dependsOnTime(); }))
                needed = true;
    b.context.setNeedsMinuteTicks(needed);
}

void ProfileService::setSet(std::vector<IslandProfile> profiles, std::vector<ProfileRule> rules) {
    const std::optional<IslandProfile> before = activeProfile();
    profiles_.set(std::move(profiles));
    rules_.set(std::move(rules));
    save();
    // An edit that changed or removed the profile in force (the decision may
    // still name it) applies to the wings at once.
    if (activeProfile() != before) publish(decision_.value());
}

void ProfileService::update(const IslandProfile& profile) {
    std::vector<IslandProfile> list = profiles_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const IslandProfile& p) { return p.id == profile.id; });
    if (it != list.end())
        *it = profile;
    else
        list.push_back(profile);
    setSet(std::move(list), rules_.value());
}

IslandProfile ProfileService::addProfile() {
    IslandProfile profile{"custom." + lower(randomUUID().toString().substr(0, 8)),
                          AppResources::localized("New Profile"),
                          "star",
                          std::nullopt,
                          std::nullopt,
                          {}};
    std::vector<IslandProfile> list = profiles_.value();
    list.push_back(profile);
    setSet(std::move(list), rules_.value());
    return profile;
}

void ProfileService::deleteProfile(const std::string& id) {
    if (ProfileSupport::isBuiltInProfile(id)) return;
    std::vector<IslandProfile> list = profiles_.value();
    std::erase_if(list, [&](const IslandProfile& p) { return p.id == id; });
    std::vector<ProfileRule> rules = rules_.value();
    for (ProfileRule& rule : rules)
        if (rule.profileID == id) {
            rule.enabled = false;
            rule.profileID = ProfileSupport::defaultProfileID;
        }
    setSet(std::move(list), std::move(rules));
}

void ProfileService::update(const ProfileRule& rule) {
    std::vector<ProfileRule> list = rules_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const ProfileRule& r) { return r.id == rule.id; });
    if (it != list.end())
        *it = rule;
    else
        list.push_back(rule);
    setSet(profiles_.value(), std::move(list));
}

ProfileRule ProfileService::addRule() {
    std::string target = ProfileSupport::defaultProfileID;
    for (const IslandProfile& profile : profiles_.value())
        if (profile.id != ProfileSupport::defaultProfileID) {
            target = profile.id;
            break;
        }
    ProfileRule rule{randomUUID().toString(),
                     AppResources::localized("New Rule"),
                     true,
                     5,
                     true,
                     {ProfileCondition{ProfileCondition::CategoryFrontmost{AppCategory::ides}}},
                     target};
    std::vector<ProfileRule> list = rules_.value();
    list.push_back(rule);
    setSet(profiles_.value(), std::move(list));
    return rule;
}

void ProfileService::deleteRule(const std::string& id) {
    std::vector<ProfileRule> list = rules_.value();
    std::erase_if(list, [&](const ProfileRule& r) { return r.id == id; });
    setSet(profiles_.value(), std::move(list));
}

void ProfileService::resetToBuiltIns() { setSet(ProfileSupport::builtInProfiles(), ProfileSupport::builtInRules()); }

void ProfileService::exportJSON() {
    if (!parts_ || !parts_->backends.files) return;
    const auto destination = parts_->backends.files->chooseSaveLocation("Korvid Profiles.json", "json");
    if (!destination) return;
    // A panel that let such a file through must not replace the lock file, a store or the settings.
    if (OwnFolders::holds(*destination)) {
        Log::app().notice("%{public}s", std::string(OwnFolders::kRefusal));
        return;
    }
    AppPaths::writeJSON(ProfileSet{profiles_.value(), rules_.value()}, *destination);
}

bool ProfileService::importJSON() {
    if (!parts_ || !parts_->backends.files) return false;
    std::optional<std::filesystem::path> source = parts_->backends.files->chooseFileToOpen("json");
    if (!source) return false;
    const OwnedFile::Contents contents = OwnedFile::read(*source, kSizeLimit);
    if (contents.outcome != OwnedFile::Outcome::read) return false;
    ProfileSet set;
    try {
        set = ProfileSet::decode(contents.bytes);
    } catch (const ProfileDecodingError&) {
        return false;
    }
    set.completeBuiltIns();
    setSet(std::move(set.profiles), std::move(set.rules));
    return true;
}

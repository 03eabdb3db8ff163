#include "Services/Profiles/ProfileService.h"

#include "Services/Shell/AppResources.h"

IslandProfile ProfileService::defaultProfile() {
    return IslandProfile{"default", "Default", "circle.grid.2x2", std::nullopt, std::nullopt};
}

ProfileService::ProfileService(std::vector<IslandProfile> profiles)
    : decision_(Decision{defaultProfile().id}), profiles_(std::move(profiles)) {}

ProfileService& ProfileService::unavailable() {
    static ProfileService* none = new ProfileService();  // kept for the process
    return *none;
}

void ProfileService::start() { started_ = true; }

void ProfileService::choose(const std::string& id) {
    std::optional<IslandProfile> chosen;
    for (const IslandProfile& profile : profiles_.value())
        if (profile.id == id && id != defaultProfile().id) chosen = profile;
    chosen_ = true;
    active_ = chosen;
    decision_.set(Decision{chosen ? chosen->id : defaultProfile().id});
}

std::string ProfileService::explanation() const {
    if (!chosen_) return AppResources::localized("No rule applies");
    return AppResources::localized("Chosen by hand");
}

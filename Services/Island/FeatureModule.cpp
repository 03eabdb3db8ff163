#include "Services/Island/FeatureModule.h"

#include "Services/Shell/AppResources.h"

void FeatureModule::setActive(bool) {}

std::unique_ptr<FeatureView> FeatureModule::expandedView() {
    return viewFactory_ ? viewFactory_(*this, FeatureViewKind::expanded) : nullptr;
}

std::unique_ptr<FeatureView> FeatureModule::fullView() {
    return viewFactory_ ? viewFactory_(*this, FeatureViewKind::full) : nullptr;
}

std::string BasicFeatureModule::title() const { return AppResources::localized(info_.titleKey); }

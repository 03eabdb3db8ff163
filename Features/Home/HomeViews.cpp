#include "Features/Home/HomeViews.h"

#include "Features/Home/HomeView.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"

namespace HomeViews {

void registerFactory(FeatureRegistry& registry, HomeServices services) {
    registry.setViewFactory("home", [services](FeatureModule&, FeatureViewKind kind) {
        return std::make_unique<WidgetView>(new HomeView(services, kind == FeatureViewKind::full));
    });
}

}  // namespace HomeViews

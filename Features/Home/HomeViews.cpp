#include "Features/Home/HomeViews.h"

#include "Features/Home/HomeView.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"

namespace HomeViews {

void registerFactory(FeatureRegistry& registry) {
    registry.setViewFactory("home", [](FeatureModule&, FeatureViewKind kind) {
        return std::make_unique<WidgetView>(new HomeView(kind == FeatureViewKind::full));
    });
}

}  // namespace HomeViews

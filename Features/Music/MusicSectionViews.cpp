#include "Features/Music/MusicSectionViews.h"

#include "Features/Music/MusicExpandedView.h"
#include "Features/Music/MusicFullView.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Music/MusicWingViews.h"
#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Music/MusicModule.h"
#include "UI/WingSources.h"

#include <memory>

namespace {

// What every view of the section is made from.
struct Sources {
    MusicViewServices services;
    std::function<bool()> reduceMotion;

    // The views' context: the services, and the desktop's wish for reduced
    // motion as it is when the view is made.
    std::shared_ptr<MusicViewContext> makeContext() const {
        auto context = std::make_shared<MusicViewContext>(MusicViewContext::standard(services));
        context->reduceMotion = reduceMotion && reduceMotion();
        return context;
    }

    // A context for one view, kept as long as the view lives.
    template <typename View>
    View* withContext() const {
        auto context = makeContext();
        auto* view = new View(*context);
        QObject::connect(view, &QObject::destroyed, [context] {});
        return view;
    }
};

template <typename Wing>
QWidget* wing() {
    if (const auto sources = WingSources<Sources>::current()) return new Wing(sources->makeContext());
    return new QWidget;
}

}  // namespace

void MusicSectionViews::registerViews(FeatureRegistry& registry, const MusicViewServices& services,
                                      std::function<bool()> reduceMotion) {
    // The factory keeps the sources, and with them the wings', while the registry keeps the factory.
    auto sources = WingSources<Sources>::install({services, std::move(reduceMotion)});
    registry.setViewFactory("music", [sources](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
        if (kind == FeatureViewKind::expanded)
            return std::make_unique<WidgetView>(sources->withContext<MusicExpandedView>());
        return std::make_unique<WidgetView>(sources->withContext<MusicFullView>());
    });
    WingView::registerCustom(MusicModule::kLeftWingKind, [](const std::string&) { return wing<MusicLeftWingView>(); });
    WingView::registerCustom(MusicModule::kRightWingKind,
                             [](const std::string&) { return wing<MusicRightWingView>(); });
}

#include "Features/Music/MusicSectionViews.h"

#include "Features/Music/MusicExpandedView.h"
#include "Features/Music/MusicFullView.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Music/MusicWingViews.h"
#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Music/MusicModule.h"
#include "Services/Music/NowPlayingService.h"

#include <memory>

namespace {

std::function<bool()>& reduceMotionSource() {
    static std::function<bool()> source;
    return source;
}

// The views' context: the installed instances, and the desktop's wish for
// reduced motion as it is when the view is made.
std::shared_ptr<MusicViewContext> makeContext(NowPlayingService& service) {
    auto context = std::make_shared<MusicViewContext>(MusicViewContext::standard(service));
    context->reduceMotion = reduceMotionSource() && reduceMotionSource()();
    return context;
}

// A context for one view, kept as long as the view lives.
template <typename View>
View* withContext(NowPlayingService& service) {
    auto context = makeContext(service);
    auto* view = new View(*context);
    QObject::connect(view, &QObject::destroyed, [context] {});
    return view;
}

}  // namespace

void MusicSectionViews::registerViews(std::function<bool()> reduceMotion) {
    reduceMotionSource() = std::move(reduceMotion);
    FeatureRegistry::shared().setViewFactory(
        "music", [](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            auto* service = NowPlayingService::installed();
            if (!service) return nullptr;
            if (kind == FeatureViewKind::expanded)
                return std::make_unique<WidgetView>(withContext<MusicExpandedView>(*service));
            return std::make_unique<WidgetView>(withContext<MusicFullView>(*service));
        });
    WingView::registerCustom(MusicModule::kLeftWingKind, [](const std::string&) -> QWidget* {
        auto* service = NowPlayingService::installed();
        if (!service) return new QWidget;
        return new MusicLeftWingView(makeContext(*service));
    });
    WingView::registerCustom(MusicModule::kRightWingKind, [](const std::string&) -> QWidget* {
        auto* service = NowPlayingService::installed();
        if (!service) return new QWidget;
        return new MusicRightWingView(makeContext(*service));
    });
}

#include "App/Features/ClipboardFeature.h"

#include "Features/Clipboard/ClipboardViews.h"
#include "Platform/DesktopActivity.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Workspace.h"
#include "Services/Clipboard/ClipboardModule.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Shell/AppPaths.h"

namespace {

ClipboardService::Backends historyBackends(const ClipboardFeature::Backends& backends, PasteController& paste,
                                           X11PasteKeystrokes& keystrokes) {
    Permissions& permissions = backends.permissions;
    const ClipboardFeature::Desktop desktop = backends.desktop;
    ClipboardService::Backends history{
        backends.queue, backends.settings, backends.pasteboard, backends.session, paste,
        [&permissions, &keystrokes] { return permissions.accessibilityGranted.value() && keystrokes.isTrusted(); },
        // The source application: the desktop-file id of the window in front.
        [desktop]() -> std::optional<std::string> {
            const auto window = desktop.activity.frontmostWindow();
            return window ? desktop.workspace.applicationID(*window) : std::nullopt;
        },
        AppPaths::support(),
        /*loadInBackground=*/true};
    history.shelf = &backends.shelf;
    history.saveInBackground = true;
    return history;
}

}  // namespace

ClipboardFeature::ClipboardFeature(Backends backends)
    : workspace_(backends.desktop.workspace),
      paste_(backends.queue, backends.pasteboard, keystrokes_),
      history_(historyBackends(backends, paste_, keystrokes_)),
      hud_({backends.queue, backends.settings, backends.pasteboard, backends.activities, backends.desktop.monitors,
            [&globalMonitors = backends.desktop.globalMonitors] { return globalMonitors.isAvailable(); },
            [this] { return history_.quietChangeCounts(); },
            [&cleanMode = backends.desktop.cleanMode] { return cleanMode.active.value(); }}) {}

ClipboardFeature::~ClipboardFeature() = default;

FeatureRegistry::ModuleRef ClipboardFeature::module() { return std::make_shared<ClipboardModule>(&history_); }

void ClipboardFeature::registerViews(FeatureRegistry& registry) {
    ClipboardViews::registerViews(registry, history_, workspace_);
}

#include "App/ShelfStartup.h"
#include "App/TerminationSignals.h"
#include "App/UtilitiesStartup.h"
#include "Features/Home/HomeViews.h"
#include "Features/Onboarding/OnboardingWindowController.h"
#include "Island/WingViews.h"
#include "Platform/DragPasteboard.h"
#include "Platform/EventMonitorBackend.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/JournalLogSink.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/LinuxPrivacyAccess.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/Linux/X11WindowList.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/Qt/QtWorkspace.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Platform/Qt/QtDetachedLaunch.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowList.h"
#include "Platform/Workspace.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/DragTracker.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <QApplication>

#include <memory>
#include <utility>

int main(int argc, char** argv) {
    // Before QApplication, so no thread exists yet and an early SIGTERM is kept.
    TerminationSignals::install();

    // The log goes to the journal when this session has one, else to standard error.
    if (JournalLogSink::isReachable())
        Log::setSink(std::make_shared<JournalLogSink>());
    else
        Log::setSink(std::make_shared<StderrLogSink>());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvid"));
    // An accessory application: no main window, and closing a panel or a
    // settings window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);

    // Backends of the platform layer, given before any service exists; each
    // ScopedShared removes its instance again before the instance goes away.
    // Every service posts its work through the shared main queue; on the
    // application it is the Qt event loop.
    QtMainQueue mainQueue;
    ScopedShared<MainQueue> mainQueueShared(mainQueue);
    // Child pipes and local sockets must never end the process on a closed peer.
    ChildProcess::ignoreSigpipe();

    JsonUserDefaults defaults(JsonUserDefaults::defaultPath());
    ScopedShared<UserDefaults> defaultsShared(defaults);

    const auto postToMain = [&mainQueue](std::function<void()> work) { mainQueue.post(std::move(work)); };
    X11HotKeyRegistrar hotKeys(postToMain);
    ScopedShared<HotKeyRegistrar> hotKeysShared(hotKeys);
    X11GlobalEventMonitors globalMonitors(postToMain);
    QtEventMonitorBackend eventMonitors(&globalMonitors);
    ScopedShared<EventMonitorBackend> eventMonitorsShared(eventMonitors);
    X11DragPasteboard dragPasteboard;
    ScopedShared<DragPasteboard> dragPasteboardShared(dragPasteboard);
    X11WindowList windowList;
    ScopedShared<WindowList> windowListShared(windowList);
    XdgWorkspace applications(XdgWorkspace::dataFoldersFromEnvironment());
    QtWorkspace workspace(applications);
    ScopedShared<Workspace> workspaceShared(workspace);
    // Privacy permissions as this desktop answers them; the desktop's
    // settings application is started detached.
    LinuxPrivacyAccess::Options privacyOptions;
    privacyOptions.launch = QtDetachedLaunch::start;
    LinuxPrivacyAccess privacy(std::move(privacyOptions));
    ScopedShared<PrivacyAccess> privacyShared(privacy);

    // Shared services, each over the backends above.
    SettingsStore settings(defaults, AppPaths::support());
    ScopedShared<SettingsStore> settingsShared(settings);
    HotKeyCenter hotKeyCenter(hotKeys);
    ScopedShared<HotKeyCenter> hotKeyCenterShared(hotKeyCenter);
    DragTracker dragTracker(eventMonitors, dragPasteboard);
    ScopedShared<DragTracker> dragTrackerShared(dragTracker);
    Permissions permissions(privacy, defaults, mainQueue);
    ScopedShared<Permissions> permissionsShared(permissions);
    LiveActivityCenter liveActivities(mainQueue);
    ScopedShared<LiveActivityCenter> liveActivitiesShared(liveActivities);
    // The shelf, before the sections: its module holds the shelf service.
    ShelfStartup shelf(mainQueue, settings, workspace, hotKeyCenter, liveActivities, IslandInteraction::shared());
    // Battery, accessories, downloads, keep-awake and weather.
    UtilitiesStartup utilities(mainQueue, settings, liveActivities);
    // The sections, made once after the services their modules hold.
    FeatureRegistry registry(FeatureRegistry::makeModules());
    ScopedShared<FeatureRegistry> registryShared(registry);
    HomeViews::registerFactory(registry);

    // Posters size their text wings in the wing font.
    WingMetrics::setTextMeasure(WingText::textWidth);

    // The first-run window, once the event loop runs, until the user finishes it.
    mainQueue.post([] { OnboardingWindowController::shared().showUnlessCompleted(); });

    return QApplication::exec();
}

#include "App/AppDelegate.h"
#include "App/DeferredChildren.h"
#include "App/DesktopMotionSetting.h"
#include "App/EmergencyExit.h"
#include "App/Features/AIUsageFeature.h"
#include "App/Features/APIFeature.h"
#include "App/Features/AudioFeature.h"
#include "App/Features/CalendarFeature.h"
#include "App/Features/CameraFeature.h"
#include "App/Features/ClipboardFeature.h"
#include "App/Features/HomeFeature.h"
#include "App/Features/MusicFeature.h"
#include "App/Features/NotesFeature.h"
#include "App/Features/NotificationsFeature.h"
#include "App/Features/OnboardingFeature.h"
#include "App/Features/ProfilesFeature.h"
#include "App/Features/QuickFeature.h"
#include "App/Features/SettingsFeature.h"
#include "App/Features/ShelfFeature.h"
#include "App/Features/SystemFeature.h"
#include "App/Features/TimerFeature.h"
#include "App/Features/UtilitiesFeature.h"
#include "App/Features/WatchFeature.h"
#include "App/KorvidEnvironment.h"
#include "App/MainThreadProbe.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Island/WingViews.h"
#include "Platform/AudioHardware.h"
#include "Platform/DragPasteboard.h"
#include "Platform/EventMonitorBackend.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/Linux/ModuleAudioHardware.h"
#include "Platform/Linux/ModuleSoundPlayer.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/FreedMemoryReturn.h"
#include "Platform/Linux/SdBusSessionBusWatch.h"
#include "Platform/Linux/SessionBusProbe.h"
#include "Platform/Linux/ModuleShareTargets.h"
#include "Platform/Linux/JournalLogSink.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/LineStreamProcess.h"
#include "Platform/Linux/LinuxPrivacyAccess.h"
#include "Platform/Linux/LogindSessionEvents.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/Linux/X11OnScreenWindows.h"
#include "Platform/Linux/X11PanelWindows.h"
#include "Platform/Linux/X11PasteKeystrokes.h"
#include "Platform/Linux/X11Pointer.h"
#include "Platform/Linux/X11ServerLoss.h"
#include "Platform/Linux/X11WindowList.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/OwnFolders.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Platform/Qt/QtOwnWindows.h"
#include "Platform/Qt/QtFilePanels.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/Qt/QtScreens.h"
#include "Platform/Qt/QtWorkspace.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowList.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/DragTracker.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <QApplication>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The exit status when the X server went away under Korvid.
constexpr int kStatusXServerLost = 1;
// The exit status when the session bus went away under Korvid.
constexpr int kStatusSessionBusLost = 1;
// The exit status of a start that waited in vain for a quitting Korvid to end.
constexpr int kStatusQuitNotFinished = 1;
// Children held for the island's window start at the latest this many
// seconds after the start, should the window never come up.
constexpr double kLatestDeferredStart = 5.0;

// Seconds from the start until the sound server's client opens by itself:
// ModuleAudioHardware's delay, or KORVID_AUDIO_MODULE_DELAY when it holds a
// number of seconds (tests that look at a start before the module opens).
double audioModuleDelay() {
    const char* value = std::getenv("KORVID_AUDIO_MODULE_DELAY");
    if (!value || !*value) return ModuleAudioHardware::kOpenDelay;
    const char* end = value + std::strlen(value);
    double seconds = 0;
    const auto [stop, error] = std::from_chars(value, end, seconds);
    if (error != std::errc() || stop != end || !(seconds >= 0)) {
        Log::app().error("KORVID_AUDIO_MODULE_DELAY is no number of seconds: %{public}s", value);
        return ModuleAudioHardware::kOpenDelay;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // First, so that it outlives everything below: an exit() called by a
    // library while Korvid runs goes through the quit at the end of main().
    EmergencyExit emergencyExit;
    // Before QApplication, so no other thread exists yet and an early SIGTERM
    // is kept; from here on a signal ends Korvid within a bounded time.
    TerminationSignals::install();

    // The log goes to the journal when this session has one, else to standard error.
    if (JournalLogSink::isReachable())
        Log::setSink(std::make_shared<JournalLogSink>());
    else
        Log::setSink(std::make_shared<StderrLogSink>());
    // One Korvid per support folder: before anything reads or writes a file
    // there, and before anything may wait on the session bus. A Korvid
    // already running is asked to bring its settings window forward, and
    // this start ends, having changed nothing; one that is quitting is waited
    // for, and should it not end, this start ends without coming up.
    const SingleInstance::Outcome claimed = SingleInstance::claim(AppPaths::support()).outcome;
    // A start told to quit while it waited ends as a quit does.
    if (claimed == SingleInstance::Outcome::handedOver || claimed == SingleInstance::Outcome::stopped) return 0;
    if (claimed == SingleInstance::Outcome::quitNotFinished) return kStatusQuitNotFinished;
    // Before any library or child can reach the session bus, and while no
    // library thread reads the environment: a bus that does not answer is
    // hidden from them all, so that none of them waits for it.
    SessionBusProbe::hideIfSilent();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvid"));
    // An accessory application: no main window, and closing a panel or a
    // settings window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);
    // With KORVID_MAIN_THREAD_TRACE set, how late the main thread runs due work (benchmarks).
    MainThreadProbe mainThreadProbe;

    // Backends of the platform layer, given before any service exists; each
    // ScopedShared removes its instance again before the instance goes away.
    // Every service posts its work through the shared main queue; on the
    // application it is the Qt event loop.
    QtMainQueue mainQueue;
    ScopedShared<MainQueue> mainQueueShared(mainQueue);
    // Child pipes and local sockets must never end the process on a closed peer.
    ChildProcess::ignoreSigpipe();

    JsonUserDefaults defaults(JsonUserDefaults::defaultPath());
    // Korvid's own folders, which no save panel of an export may write into:
    // the support folder (the lock file, the stores) and the settings folder.
    OwnFolders::set({AppPaths::support(), JsonUserDefaults::defaultPath().parent_path()});

    // Without its X server Korvid has nothing to show: the connection that
    // noticed the loss has logged it; quit through the normal path. The quit
    // begins at once, on the thread that noticed: a start from then on waits
    // for it rather than handing over to a Korvid about to end, and its
    // watchdog bounds it.
    X11ServerLoss::setObserver([toMain = mainQueue.poster()] {
        TerminationSignals::quitBegins(TerminationSignals::Cause::xServerLost);
        toMain.post([] { QCoreApplication::exit(kStatusXServerLost); });
    });
    // The session bus going away means the desktop session is ending, and the
    // calendars, notifications and media keys have nothing left to talk to:
    // say so and quit through the normal path, begun at once as above.
    SdBusSessionBusWatch sessionBus([toMain = mainQueue.poster()] {
        TerminationSignals::quitBegins(TerminationSignals::Cause::sessionBusLost);
        Log::app().error("Lost the connection to the session bus; quitting");
        toMain.post([] { QCoreApplication::exit(kStatusSessionBusLost); });
    });
    // Memory freed in bulk (images written out of memory, a history cleared)
    // goes back to the system from a thread of its own, which stops at once
    // at the end of main().
    FreedMemoryReturn freedMemory;
    const auto postToMain = [&mainQueue](std::function<void()> work) { mainQueue.post(std::move(work)); };
    X11HotKeyRegistrar hotKeys(postToMain);
    X11GlobalEventMonitors globalMonitors(postToMain);
    QtEventMonitorBackend eventMonitors(&globalMonitors);
    X11DragPasteboard dragPasteboard;
    X11WindowList windowList;
    // What the island reads of the desktop: screens, pointer, the frontmost
    // application and its own panel window.
    QtScreens screens;
    X11Pointer pointer(app.devicePixelRatio());
    X11DesktopActivity desktop(postToMain);
    X11PanelWindows panelWindows(postToMain);
    // Korvid's windows kept on screen when a window manager (one starting
    // with Korvid, above all) loses a map.
    X11OnScreenWindows onScreenWindows(postToMain);
    // Which of Korvid's windows has the keyboard or expects it (dialogs, menus, the preview).
    QtOwnWindows ownWindows(&onScreenWindows);
    XdgWorkspace applications(XdgWorkspace::dataFoldersFromEnvironment());
    QtWorkspace workspace(applications);
    // Where the shelf's "Share…" menu sends files: e-mail and the applications
    // for their type (GIO's registry, loaded when the menu first asks).
    ModuleShareTargets shareTargets;
    // System sounds (libcanberra, loaded at the first sound).
    ModuleSoundPlayer sounds;
    LogindSessionEvents sessionEvents(mainQueue);
    // The sound server (PulseAudio, or PipeWire's pulse server) of the sound
    // section, through libpulse loaded a moment after the start.
    ModuleAudioHardware audioHardware(mainQueue, ModuleAudioHardware::programModule(), {}, audioModuleDelay());
    // Privacy permissions as this desktop answers them; the desktop's
    // settings application is started detached.
    LinuxPrivacyAccess::Options privacyOptions;
    privacyOptions.workspace = &workspace;
    privacyOptions.launch = [](const std::vector<std::string>& arguments) {
        const std::error_code error = ChildProcess::launchDetached(arguments);
        if (error)
            Log::app().error("Cannot start %{public}s: %{public}s",
                             arguments.empty() ? std::string() : arguments.front(), error.message());
        return !error;
    };
    LinuxPrivacyAccess privacy(std::move(privacyOptions));
    // Children the island's first frame does not need (the follower of the
    // desktop's animation setting, countwell's watch, the now-playing host)
    // start once the island's window is up.
    DeferredChildren laterChildren(mainQueue, kLatestDeferredStart);
    // The desktop's reduce-motion setting, followed while Korvid runs.
    DesktopMotionSetting motion(
        DesktopMotionSetting::desktop(laterChildren.factory(LineStreamProcess::factory(mainQueue))));

    // Shared services, each over the backends above.
    SettingsStore settings(defaults, AppPaths::support());
    ScopedShared<SettingsStore> settingsShared(settings);
    HotKeyCenter hotKeyCenter(hotKeys);
    DragTracker dragTracker(eventMonitors, dragPasteboard);
    Permissions permissions(privacy, defaults, mainQueue);
    LiveActivityCenter liveActivities(mainQueue);
    TimerFeature timers({mainQueue, defaults, settings, liveActivities, sounds, sessionEvents});
    // The notes, read from notes.json now and written first in the quit, before the island stops.
    QtFilePanels filePanels;
    NotesFeature notes({mainQueue, filePanels});
    // The quick section's pinned items, read from quick.json now; clean mode
    // holds the input through its own X connection and covers the screens.
    QuickFeature quick({mainQueue, workspace, filePanels, permissions});
    CleanModeController& cleanMode = quick.cleanMode();
    // The mirror section's camera (Qt Multimedia, loaded at its first use), stopped when the machine goes to sleep or the screen locks.
    CameraFeature camera({mainQueue, privacy, sessionEvents});
    // The calendars (Evolution Data Server, loaded while the calendar section
    // is enabled) and other applications' notifications on the session bus.
    CalendarFeature calendar({mainQueue, settings, liveActivities, workspace, permissions});
    NotificationsFeature notifications({mainQueue, settings, liveActivities, workspace, permissions});
    // The first-run window; the accessibility trust arriving there starts the mirror at once.
    OnboardingFeature onboarding(
        {mainQueue, defaults, permissions, [&notifications] { notifications.mirror().refresh(); }});
    // The shelf and the floating shelf, before the sections: its module holds the shelf service.
    ShelfFeature shelf({mainQueue,
                        settings,
                        workspace,
                        shareTargets,
                        liveActivities,
                        IslandInteraction::shared(),
                        {pointer, screens, eventMonitors, dragTracker, panelWindows}});
    // The clipboard history (recording while its section is enabled), direct
    // paste through XTest, and the copy toast, all over the shelf's clipboard
    // so that every change is counted once.
    ClipboardFeature clipboard({mainQueue,
                                settings,
                                shelf.pasteboard(),
                                shelf.service(),
                                liveActivities,
                                sessionEvents,
                                permissions,
                                {workspace, desktop, eventMonitors, globalMonitors, cleanMode}});
    // The AI usage meters and Claude Code's activity wings.
    AIUsageFeature aiUsage({mainQueue, settings, liveActivities, workspace, sounds,
                            laterChildren.factory(LineStreamProcess::factory(mainQueue))});
    // Now playing (its section starts and stops it), the lyrics and the live equalizer.
    MusicFeature music({mainQueue, settings, windowList, workspace, audioHardware, liveActivities,
                        QCoreApplication::applicationDirPath().toStdString(), motion.source(),
                        laterChildren.factory(LineStreamProcess::factory(mainQueue))});
    // The local API, listening while the "APIEnabled" setting is on; at quit it
    // stops and removes api.json, after every other feature stopped.
    APIFeature api({mainQueue, settings, liveActivities, workspace, sounds, APIMusic::over(music.nowPlaying()),
                    APIShelf::over(shelf.service())});
    // Region watches: Composite capture and Tesseract over the shared window list.
    WatchFeature watches(
        {mainQueue, liveActivities, windowList, workspace, sessionEvents, sounds, privacy, &timers.timers()});
    // The features, each over the backends above; the quit stops them in reverse
    // order, so the local API, first in the list, stops last.
    AudioFeature audio({audioHardware, mainQueue, defaults, workspace, AppPaths::support()});
    // Battery, accessories, downloads, keep-awake and weather.
    UtilitiesFeature utilities({mainQueue,
                                settings,
                                liveActivities,
                                sounds,
                                sessionEvents,
                                shelf.service(),
                                {windowList, workspace, desktop}});
    // Profiles: the context sampler and the profile service, started by the island.
    ProfilesFeature profiles({mainQueue, settings, liveActivities, desktop, workspace, audioHardware, screens,
                              utilities.battery(), calendar.calendar()});
    // The settings window, launch at login and the pages of the services above.
    SettingsFeature settingsWindow({mainQueue,
                                    settings,
                                    api.server(),
                                    screens,
                                    workspace,
                                    permissions,
                                    hotKeyCenter,
                                    calendar.calendar(),
                                    utilities.downloads(),
                                    utilities.battery(),
                                    utilities.weather(),
                                    {music.nowPlaying(), music.lyrics(), shelf.service(), aiUsage.usage(),
                                     aiUsage.claude(), clipboard.history(), clipboard.hud(), notifications.mirror()},
                                    motion.source(),
                                    [&onboarding] { onboarding.window().show(); }});
    // Another start on the same support folder brings the settings window forward.
    const std::unique_ptr<QObject> otherStarts =
        SingleInstance::onRequests([&settingsWindow] { settingsWindow.windowController().show(); });
    // The system statistics, sampled while their section is on screen, beside the utilities' battery.
    SystemFeature systemStats({mainQueue, utilities.battery()});
    // The home section shows the utilities' battery, weather, downloads and keep-awake.
    HomeFeature home({calendar.calendar(), utilities.battery(), workspace, utilities.weather(), utilities.downloads(),
                      utilities.keepAwake()});
    // The quit stops them in reverse order: the shelf closes its preview window
    // first. Each is named for the quit's steps.
    using NamedFeature = std::pair<const char*, Feature*>;
    const NamedFeature namedFeatures[] = {
        {"api", &api},
        {"audio", &audio},
        {"music", &music},
        {"AI usage", &aiUsage},
        {"calendar", &calendar},
        {"notifications", &notifications},
        {"onboarding", &onboarding},
        {"utilities", &utilities},
        {"home", &home},
        {"profiles", &profiles},
        {"settings window", &settingsWindow},
        {"timers", &timers},
        {"notes", &notes},
        {"quick", &quick},
        {"camera", &camera},
        {"system", &systemStats},
        {"shelf", &shelf},
        {"clipboard", &clipboard},
        {"watches", &watches},
    };
    std::vector<Feature*> features;
    for (const auto& named : namedFeatures) features.push_back(named.second);
    // The sections, made once after the services their modules hold.
    std::vector<FeatureRegistry::ModuleRef> featureModules;
    for (Feature* feature : features) featureModules.push_back(feature->module());
    FeatureRegistry registry(FeatureRegistry::makeModules(featureModules));
    for (Feature* feature : features) feature->registerViews(registry);

    // Posters size their text wings in the wing font.
    WingMetrics::setTextMeasure(WingText::textWidth);

    // The application's delegate starts everything once the event loop runs
    // and stops the island when it ends (by the tray menu or a signal).
    const KorvidEnvironment::Windows korvidWindows{settingsWindow.windowController(), onboarding.window(),
                                                   settingsWindow.updates()};
    // The children held back start once the island's window is first up.
    const auto islandIsUp = [&laterChildren] { laterChildren.open(); };
    KorvidEnvironment environment({mainQueue,     defaults,     settings,        dragTracker,
                                   registry,      hotKeyCenter, liveActivities,  profiles.profiles(),
                                   korvidWindows, shelf,        clipboard,       screens,
                                   pointer,       windowList,   desktop,         eventMonitors,
                                   panelWindows,  ownWindows,   motion.source(), notifications.mirror(),
                                   islandIsUp});
    AppDelegate delegate(environment);
    mainQueue.post([&delegate, &features] {
        delegate.applicationDidFinishLaunching();
        for (Feature* feature : features) feature->start();
    });
    // The quit, the same whichever way Korvid ends (the tray menu, SIGTERM,
    // the X server gone): the notes are written first, the island stops its
    // sections (the clipboard saves, the helpers stop), app volumes the mixer
    // changed go back, the local API stops and removes api.json, the
    // desktop's animation setting is no longer followed, and the settings are
    // written last. Each step is named (TerminationSignals::quitStep), so that
    // a quit cut short says where it was held.
    emergencyExit.setQuit(
        [&] {
            // A start from here on waits for this quit rather than handing over to it, and
            // the quit is bounded (begun already with a signal, the tray, a lost server or an exit()).
            TerminationSignals::quitBegins(TerminationSignals::Cause::eventLoopEnded);
            TerminationSignals::quitStep("notes");
            notes.flush();
            TerminationSignals::quitStep("island");
            delegate.applicationWillTerminate();
            for (auto named = std::rbegin(namedFeatures); named != std::rend(namedFeatures); ++named) {
                TerminationSignals::quitStep(named->first);
                named->second->stop();
            }
            TerminationSignals::quitStep("motion setting");
            motion.stop();
            TerminationSignals::quitStep("settings");
            defaults.flush();
        },
        [toMain = mainQueue.poster()](std::function<void()> work) { toMain.post(std::move(work)); });
    const int status = QApplication::exec();
    emergencyExit.runQuit();
    // What main() made goes (the stores' savers wait for their saves, the
    // calendar client ends) before the process leaves main().
    TerminationSignals::quitStep("main's objects");
    return status;
}

// Clicks on every section of the pinned island: each section's views as the
// application registers them, over its services on Fakes with realistic
// content, in the island's window (the window host with the root view in the
// outline), driven by mouse events through that window as the window system
// delivers them. A press and release on a control leave the pin as it was;
// one on the island's empty space toggles it, as the controller does with
// the island's click.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeCalendarStore.h"
#include "Platform/Fake/FakeCameraCapture.h"
#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/FakeFileWatcher.h"
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeInputGrab.h"
#include "Platform/Fake/FakeNotificationBus.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakePdfDocuments.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeShareTargets.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeSystemCounters.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Camera/CameraService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Services/Notes/NotesService.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Quick/QuickService.h"
#include "Services/System/SystemStatsService.h"
#include "Services/Timers/TimerService.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Services/Music/NowPlayingTestBench.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"
#include "tests/Services/Shell/ScriptedChildren.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "tests/Support/TempFolder.h"
#include "tests/UI/Gallery/SectionGallery.h"

#include "Features/AIUsage/AIUsageViews.h"
#include "Features/Audio/AudioSectionViews.h"
#include "Features/Audio/VolumeRow.h"
#include "Features/Calendar/CalendarViews.h"
#include "Features/Camera/CameraPane.h"
#include "Features/Clipboard/ClipboardViews.h"
#include "Features/Home/HomeView.h"
#include "Features/Home/HomeViews.h"
#include "Features/Music/MusicSectionViews.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Notes/NotesSectionViews.h"
#include "Features/Notifications/NotificationViews.h"
#include "Features/Quick/QuickGrid.h"
#include "Features/Shelf/ShelfViews.h"
#include "Features/System/SystemStatsView.h"
#include "Features/Timers/RulerSlider.h"
#include "Features/Timers/TimerSectionViews.h"
#include "Features/Watch/WatchEditorWindowController.h"
#include "Features/Watch/WatchListView.h"
#include "Island/IslandPanel.h"
#include "Island/IslandRootView.h"
#include "Island/IslandWindowHost.h"
#include "Island/SectionTabRow.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "UI/Components/DropTargetView.h"
#include "UI/Components/SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace SectionClickTests {

// The scripted children's emit(), not Qt's keyword.
#undef emit

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// MARK: - Sections over their services

// One section's services over Fakes with content a user has, and its views
// registered with `registry` as the application registers them; the main
// queue and the settings are installed as the process's while it lives.
class SectionWorld {
public:
    virtual ~SectionWorld() = default;
    virtual MainQueue& queue() = 0;
    virtual const SettingsStore& settings() = 0;
    virtual LiveActivityCenter& center() = 0;
    // Lets the views catch up: the world's queue, Qt's events.
    virtual void settle() { QApplication::processEvents(); }

    FeatureRegistry registry{FeatureRegistry::makeModules()};
};

// A world whose services share one virtual clock, settings and activity centre.
class PlainWorld : public SectionWorld {
public:
    explicit PlainWorld(Date now = Date::fromSecondsSince1970(1772530890.0)) : queue_(now) {}
    MainQueue& queue() override { return queue_; }
    const SettingsStore& settings() override { return settings_; }
    LiveActivityCenter& center() override { return center_; }
    void settle() override {
        queue_.runDue();
        QApplication::processEvents();
    }

protected:
    TempFolder folder_{"korvid-section-clicks"};
    VirtualMainQueue queue_;
    ScopedShared<MainQueue> queueShared_{queue_};
    FakeUserDefaults defaults_;
    SettingsStore settings_{defaults_, folder_.path()};
    ScopedShared<SettingsStore> settingsShared_{settings_};
    LiveActivityCenter center_{queue_};
    FakeWorkspace workspace_;
};

AgendaEvent meeting(const std::string& title, Date start, double minutes) {
    AgendaEvent e;
    e.id = e.title = title;
    e.start = start;
    e.end = start.adding(minutes * 60);
    e.color = {0.3, 0.6, 1.0};
    return e;
}

class HomeWorld : public PlainWorld {
public:
    HomeWorld() {
        BatteryService::unavailable().reading.set(BatteryReading{64, false, false});
        CalendarService& calendar = CalendarService::unavailable();
        calendar.access.set(CalendarService::Access::granted);
        AgendaEvent call = meeting("Design review", queue_.now().adding(20 * 60), 60);
        call.url = URL::parse("https://meet.example.org/abc-defg-hij");
        calendar.events.set({call});
        HomeViews::registerFactory(registry,
                                   {calendar, BatteryService::unavailable(), workspace_, WeatherService::unavailable(),
                                    DownloadsService::unavailable(), KeepAwakeService::unavailable()});
    }
    ~HomeWorld() override {
        BatteryService::unavailable().reading.set(std::nullopt);
        CalendarService::unavailable().access.set(CalendarService::Access::unknown);
        CalendarService::unavailable().events.set({});
    }
};

class MusicWorld : public SectionWorld {
public:
    MusicWorld() {
        bench.setUp();
        settings_ = std::make_unique<SettingsStore>(defaults, bench.folder_ / "support");
        settingsShared_.emplace(*settings_);
        LyricsService::Configuration configuration;
        configuration.cacheFolder = bench.folder_ / "support" / "Lyrics";
        lyrics = std::make_unique<LyricsService>(LyricsService::Backends{bench.queue, http, *settings_, panel},
                                                 configuration);
        bench.started();
        MusicSectionViews::registerViews(registry, {*bench.service, *lyrics, equalizer, bench.workspace});
        bench.children.emit(NowPlayingBench::state({{"title", "Midnight City"},
                                                    {"artist", "M83"},
                                                    {"album", "Hurry Up, We're Dreaming"},
                                                    {"elapsed", 75},
                                                    {"duration", 244}}));
        bench.queue.runDue();
    }
    ~MusicWorld() override {
        lyrics.reset();
        const fs::path folder = bench.folder_;
        bench.tearDown();
        // The test's name holds a slash: its first part is a folder of its own.
        std::error_code ignored;
        fs::remove(folder.parent_path(), ignored);
    }
    MainQueue& queue() override { return bench.queue; }
    const SettingsStore& settings() override { return *settings_; }
    LiveActivityCenter& center() override { return center_; }
    void settle() override {
        bench.queue.runDue();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

private:
    NowPlayingBench bench;
    ScopedShared<MainQueue> queueShared_{bench.queue};
    FakeUserDefaults defaults;
    std::unique_ptr<SettingsStore> settings_;
    std::optional<ScopedShared<SettingsStore>> settingsShared_;
    FakeHttpClient http;
    FakeOpenPanel panel;
    std::unique_ptr<LyricsService> lyrics;
    LiveEqualizer equalizer;
    LiveActivityCenter center_{bench.queue};
};

class ShelfWorld : public SectionWorld {
public:
    ShelfWorld() {
        ShelfViews::registerViews(registry, fixture.service(), fixture.settings,
                                  {pasteboard, pdfs, fixture.workspace, shareTargets});
        std::vector<ShelfItem> items;
        for (const char* name : {"report.pdf", "holiday.jpg", "notes.txt"})
            items.push_back(fixture.service().fileItem(ShelfTesting::writeFile(fixture.files / name)));
        items.push_back(fixture.service().textItem("Call the plumber about the tap"));
        fixture.service().add(items);
    }
    MainQueue& queue() override { return fixture.queue; }
    const SettingsStore& settings() override { return fixture.settings; }
    LiveActivityCenter& center() override { return fixture.activities; }
    void settle() override {
        fixture.queue.runDue();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

private:
    ShelfTesting::ShelfFixture fixture;
    ScopedShared<MainQueue> queueShared_{fixture.queue};
    ScopedShared<SettingsStore> settingsShared_{fixture.settings};
    FakePasteboard pasteboard;
    FakePdfDocuments pdfs;
    FakeShareTargets shareTargets;
    DropTargetView::ScopedMimeConversion conversion{{&QtPasteboard::contentsOf, &QtPasteboard::mimeDataFor}};
};

class ClipboardWorld : public SectionWorld {
public:
    ClipboardWorld() {
        fixture.service->start();
        ClipboardViews::registerViews(registry, *fixture.service, fixture.shelf.workspace);
        for (const char* text :
             {"Meeting notes: the review moves to Thursday", "git rebase -i HEAD~3", "The quick brown fox"})
            fixture.copiedText(text);
        PasteboardContents link;
        link.urls = {*URL::parse("https://example.org/articles/islands")};
        fixture.copied(link, "firefox");
        fixture.service->togglePin(fixture.entries().back());
    }
    MainQueue& queue() override { return fixture.shelf.queue; }
    const SettingsStore& settings() override { return fixture.shelf.settings; }
    LiveActivityCenter& center() override { return center_; }
    void settle() override {
        fixture.shelf.queue.runDue();
        QApplication::processEvents();
    }

private:
    ClipboardTesting::ClipboardFixture fixture;
    ScopedShared<MainQueue> queueShared_{fixture.shelf.queue};
    ScopedShared<SettingsStore> settingsShared_{fixture.shelf.settings};
    LiveActivityCenter center_{fixture.shelf.queue};
};

class TimerWorld : public PlainWorld {
public:
    TimerWorld() {
        service.setActive(true);
        TimerSectionViews::registerViews(registry, service);
    }
    TimerService& timers() { return service; }
    Date now() const { return queue_.now(); }

private:
    FakeSoundPlayer sounds;
    TimerService service{queue_, defaults_, settings_, center_, sounds};
};

class CalendarWorld : public PlainWorld {
public:
    // Wednesday 2026-01-14 09:00 UTC.
    CalendarWorld() : PlainWorld(Date::fromSecondsSince1970(1768381200.0)) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store.calendarList = {{"work", "Work", {0.3, 0.6, 1.0}}};
        store.accessValue = CalendarAccess::granted;
        const Date now = queue_.now();
        AgendaEvent call = meeting("Design review", now.adding(20 * 60), 90);
        call.url = URL::parse("https://meet.example.org/abc-defg-hij");
        for (AgendaEvent e :
             {meeting("Stand-up", now.adding(-10 * 60), 15), call, meeting("Lunch with Alex", now.adding(180 * 60), 60),
              meeting("Dentist", now.adding(2 * 86400), 45)})
            store.events.push_back({"work", std::move(e)});
        service.displayedMonth.set(now);
        service.setActive(true);
        service.reload();
        queue_.runDue();
        CalendarViews::registerViews(registry, {service, workspace_});
    }
    ~CalendarWorld() override { QLocale::setDefault(QLocale::system()); }

private:
    FakeCalendarStore store;
    CalendarService service{CalendarService::Backends{store, queue_, settings_, center_, workspace_, [] {},
                                                      [] { return Calendar::utc().withFirstWeekday(2); }}};
};

class NotesWorld : public PlainWorld {
public:
    NotesWorld() {
        NotesSectionViews::registerViews(registry, service);
        service.update("# Groceries\n- milk\n- eggs\n- **fresh bread**");
        for (const char* text : {"## Garden\nRaised beds along the south fence.", "Call the plumber"}) {
            service.add();
            service.update(text);
        }
    }

private:
    FakeFilePanels panels;
    NotesService service{queue_, folder_ / "notes.json", &panels};
};

class SystemWorld : public PlainWorld {
public:
    SystemWorld() {
        counters.ticks = CPUTicks{0, 0, 1000, 0};
        counters.memoryCounters = MemoryCounters{uint64_t{16} << 30, uint64_t{5} << 30};
        counters.disk = SystemCounters::DiskCapacity{int64_t{120} << 30, int64_t{500} << 30};
        counters.networkCounters = NetworkCounters{0, 0};
        stats = std::make_unique<SystemStatsService>(queue_, counters);
        BatteryService::unavailable().reading.set(BatteryReading{37, false, false});
        SystemSectionViews::registerViews(registry, *stats, BatteryService::unavailable());
    }
    ~SystemWorld() override { BatteryService::unavailable().reading.set(std::nullopt); }

private:
    FakeSystemCounters counters;
    std::unique_ptr<SystemStatsService> stats;
};

AudioDeviceState audioDevice(uint32_t index, std::string name, std::string description) {
    AudioDeviceState d;
    d.index = index;
    d.name = std::move(name);
    d.description = std::move(description);
    d.properties = {{"device.bus", "pci"}};
    d.volumes = {ChannelVolumes::kNorm, ChannelVolumes::kNorm};
    return d;
}

AudioStreamState audioProgram(uint32_t index, const std::string& binary) {
    AudioStreamState s;
    s.index = index;
    s.properties = {{"application.process.binary", binary},
                    {"application.process.id", std::to_string(100 + index)},
                    {"application.name", binary}};
    s.volumes = {ChannelVolumes::kNorm, ChannelVolumes::kNorm};
    return s;
}

class AudioWorld : public PlainWorld {
public:
    AudioWorld() {
        AudioHardwareState s;
        s.available = true;
        s.sinks = {audioDevice(0, "speakers", "Built-in Speakers"), audioDevice(1, "hdmi", "Living Room TV")};
        s.sources = {audioDevice(0, "mic", "Built-in Microphone")};
        s.defaultSink = "speakers";
        s.defaultSource = "mic";
        s.streams = {audioProgram(1, "Music Player"), audioProgram(2, "browser")};
        hardware.setState(s);
        queue_.runDue();
        audio.start();
        mixer.start();
        AudioSectionViews::registerViews(registry, audio, mixer);
    }

private:
    FakeAudioHardware hardware{queue_};
    AudioService audio{hardware, "en_US"};
    MixerService mixer{{hardware, queue_, defaults_, folder_ / "mixer-journal.json", 1, {}}};
};

class QuickWorld : public PlainWorld {
public:
    QuickWorld() {
        TempFolder::write(folder_ / "quick.json", "[]");
        access.accessibilityAccess = SessionAccess::granted;
        service = std::make_unique<QuickService>(
            QuickService::Backends{queue_, bookmarks, workspace_, &panels, folder_ / "quick.json", folder_ / "home",
                                   folder_ / "apps", folder_ / "home/user-dirs.dirs"});
        QuickSectionViews::registerViews(registry, *service, cleanMode);
        fs::create_directories(folder_ / "home/Projects");
        TempFolder::write(folder_ / "home/report.pdf", "%PDF");
        service->pin({folder_ / "home/Projects", folder_ / "home/report.pdf"});
        for (const char* link : {"https://example.com", "https://docs.example.org/guide"}) service->addLink(link);
    }

private:
    FakeBookmarks bookmarks;
    FakeFilePanels panels;
    FakePrivacyAccess access;
    FakeUserDefaults permissionDefaults;
    Permissions permissions{access, permissionDefaults, queue_};
    FakeInputGrab grab;
    CleanModeController cleanMode{queue_, grab, permissions};
    std::unique_ptr<QuickService> service;
};

class WatchWorld : public SectionWorld {
public:
    WatchWorld() {
        bench.showWindow(1, "make");
        bench.showWindow(2, "Export - 3 items", "editor");
        WatchSectionViews::registerViews(registry, *bench.service, editor);
        for (const RegionWatch& watch : {bench.watchOf(1, WatchRule::textAppears("BUILD SUCCESSFUL"), "Nightly build"),
                                         bench.watchOf(2, WatchRule::progressBar(0.99), "Export")})
            bench.service->add(watch);
        bench.queue.runDue();
    }
    MainQueue& queue() override { return bench.queue; }
    const SettingsStore& settings() override { return bench.settings; }
    LiveActivityCenter& center() override { return bench.center; }
    void settle() override {
        bench.queue.runDue();
        QApplication::processEvents();
    }

private:
    WatchTestBench bench;
    ScopedShared<MainQueue> queueShared_{bench.queue};
    ScopedShared<SettingsStore> settingsShared_{bench.settings};
    WatchEditorWindowController editor{*bench.service, bench.workspace};
};

Json usageLimit(const std::string& provider, const std::string& window, double usedPct) {
    return {{"provider", provider},    {"window", window}, {"window_minutes", 300}, {"used_pct", usedPct},
            {"resets_at_ms", nullptr}, {"state", "fresh"}, {"accuracy", "exact"},   {"source", "log"}};
}

Json usageGroups(const std::string& prefix, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"key", prefix + std::to_string(i)},
                        {"label", prefix + " " + std::to_string(i)},
                        {"tokens", 1000},
                        {"cost_usd", 10.0 - i},
                        {"events", 1}});
    return list;
}

class AIUsageWorld : public PlainWorld {
public:
    AIUsageWorld() {
        TempFolder::write(folder_ / "countwell", "#!/bin/sh\n");
        fs::permissions(folder_ / "countwell", fs::perms::owner_all);
        service.setActive(true);
        AIUsageViews::registerViews(registry, service, claude);
        const Json snapshot = {
            {"schema_version", 1},
            {"type", "snapshot"},
            {"generated_ms", 1767225600123},
            {"period", "today"},
            {"totals", {{"tokens", 1234567}, {"cost_usd", 42.5}}},
            {"by_tool", usageGroups("codex", 2)},
            {"by_model", usageGroups("sonnet", 2)},
            {"by_project", usageGroups("app", 3)},
            {"by_accuracy", Json::array()},
            {"limits", Json::array({usageLimit("anthropic", "five_hour", 72), usageLimit("anthropic", "seven_day", 41),
                                    usageLimit("openai", "five_hour", 12)})},
            {"sources", Json::array()},
            {"new_events", 0},
            {"pricing_as_of", "2026-01-15"}};
        children.emit(snapshot.dump());
        queue_.runDue();
    }

private:
    FakeSoundPlayer sounds;
    ScriptedChildren children{queue_};
    AIUsageService service{AIUsageService::Backends{queue_, settings_, center_, sounds, workspace_, children.factory()},
                           AIUsageService::Configuration{folder_ / "countwell", {}, folder_.path()}};
    FakeFileWatchers watchers;
    ClaudeActivityService claude{{queue_, settings_, center_, sounds, watchers.factory()}, folder_ / "projects"};
};

class CameraWorld : public PlainWorld {
public:
    CameraWorld() {
        access.cameraAuthorization = AuthorizationStatus::authorized;
        CameraSectionViews::registerViews(registry, camera, nullptr);
    }

private:
    FakeCameraCapture capture;
    FakePrivacyAccess access;
    CameraService camera{queue_, capture, access, {}};
};

NotificationCall notification(std::string app, std::string summary, std::string body) {
    NotificationCall c;
    c.appName = std::move(app);
    c.summary = std::move(summary);
    c.body = std::move(body);
    return c;
}

class NotificationsWorld : public PlainWorld {
public:
    NotificationsWorld() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        settings_.notificationMirror.set(true);
        service.refresh();
        NotificationViews::registerViews(registry, service);
        for (NotificationCall call : {notification("Mail", "Lunch on Friday?", "The new place by the river."),
                                      notification("Chat", "Alex", "Did you see the figures?"),
                                      notification("Downloads", "Download finished", "report.pdf")}) {
            bus.send(std::move(call));
            queue_.advance(1);
        }
    }
    ~NotificationsWorld() override { QLocale::setDefault(QLocale::system()); }

private:
    FakeNotificationBus bus;
    NotificationMirrorService service{NotificationMirrorService::Backends{bus, queue_, settings_, center_, workspace_}};
};

// MARK: - The island

// A plain 1920 × 1080 screen under a 24-point top panel.
NotchMetrics pillScreen() {
    return NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 2, true);
}

// The island as the application assembles it around the world's sections,
// pinned open; the island's click toggles the pin, as the controller's does
// while the island is open.
class PinnedIsland {
public:
    explicit PinnedIsland(SectionWorld& world) : world_(world) {
        std::vector<SectionDescriptor> sections;
        for (const std::string& id : world.registry.ids())
            if (const auto module = world.registry.module(id))
                sections.push_back({module->id(), module->title(), module->systemImage()});
        model.sections.set(sections);
        model.isPinned.set(true);
        IslandActions actions;
        actions.click = [this] {
            ++clicks;
            model.isPinned.set(!model.isPinned.value());
        };
        actions.togglePin = [this] { model.isPinned.set(!model.isPinned.value()); };
        // A tab of the tab row leaves the section on show: each test looks at one.
        actions.select = [](const std::string&) {};
        root_ = new IslandRootView(model, world.registry, world.center(), actions, world.queue());
        host_ = std::make_unique<IslandWindowHost>(root_, nullptr, windows_, world.queue(), world.settings());
        root_->content()->installEventFilter(&pressWatch_);
    }

    void show(const std::string& section, IslandPresentation presentation, SectionButtonPlacement placement) {
        model.buttonPlacement.set(placement);
        model.section.set(section);
        const NotchMetrics metrics = pillScreen();
        model.notchSize.set(metrics.notchRect.size);
        model.topInset.set(metrics.topInset);
        host_->place(metrics, presentation, 0);
        const auto module = world_.registry.module(section);
        host_->sizeClass = module ? module->sizeClass() : SectionSizeClass::regular;
        host_->reshape(presentation, 0, false);
        model.contentPresentation.set(presentation);
        model.contentSize.set(host_->silhouetteRect().size);
        for (int i = 0; i < 3; ++i) {
            root_->refresh();
            world_.settle();
        }
    }

    QWidget& window() { return host_->panel(); }
    IslandRootView& root() { return *root_; }
    // The island's sizes, applied at the next show().
    IslandLayout& layout() { return host_->layout; }
    bool pinned() const { return model.isPinned.value(); }
    // Whether the last press reached the island's content: no widget on its way took it.
    bool pressReachedContent() const { return pressWatch_.reached; }

    // A point of `widget` in the window.
    QPoint inWindow(const QWidget& widget, QPoint point) { return widget.mapTo(&window(), point); }

    // Pressed at `from`, moved in steps with the button held, released at `to` (window points).
    void stroke(QPoint from, QPoint to) {
        QWindow* handle = window().windowHandle();
        pressWatch_.reached = false;
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        world_.settle();
        if (to != from)
            for (int step = 1; step <= 4; ++step) QTest::mouseMove(handle, from + (to - from) * step / 4);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        world_.settle();
    }

    IslandViewModel model;
    // The island's clicks so far.
    int clicks = 0;

private:
    struct PressWatch : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) reached = true;
            return false;
        }
        bool reached = false;
    };

    SectionWorld& world_;
    FakePanelWindows windows_;
    IslandRootView* root_;
    std::unique_ptr<IslandWindowHost> host_;
    PressWatch pressWatch_;
};

// MARK: - The sections' controls

// One press and release: where each lands, in the window.
struct Stroke {
    QPoint from;
    QPoint to;
};

// A control of a section, found in its view: the strokes on it (none when
// the view does not show it).
struct Probe {
    const char* what;
    IslandPresentation presentation;
    std::function<std::vector<Stroke>(QWidget& body, PinnedIsland& island)> strokes;
};

template <typename T>
std::vector<T*> shown(QWidget& body) {
    std::vector<T*> out;
    for (T* widget : body.findChildren<T*>())
        if (widget->isVisibleTo(&body) && !widget->rect().isEmpty()) out.push_back(widget);
    return out;
}

QPoint centre(const QRectF& rect) { return rect.center().toPoint(); }

// A click at the centre of every segment of every segmented control.
std::vector<Stroke> everySegment(QWidget& body, PinnedIsland& island) {
    std::vector<Stroke> strokes;
    for (SegmentedControl* control : shown<SegmentedControl>(body))
        for (int i = 0; i < control->items().size(); ++i) {
            const QPoint at = island.inWindow(*control, centre(control->segmentRect(i)));
            strokes.push_back({at, at});
        }
    return strokes;
}

// A click on the first shown widget of a type (its centre).
template <typename T>
std::vector<Stroke> clickFirst(QWidget& body, PinnedIsland& island) {
    const auto widgets = shown<T>(body);
    if (widgets.empty()) return {};
    const QPoint at = island.inWindow(*widgets.front(), widgets.front()->rect().center());
    return {{at, at}};
}

// A press on the first shown widget of a type, dragged 40 points to the right within it.
template <typename T>
std::vector<Stroke> dragAcross(QWidget& body, PinnedIsland& island) {
    const auto widgets = shown<T>(body);
    if (widgets.empty()) return {};
    const QWidget& widget = *widgets.front();
    const QPoint from(std::max(2, widget.width() / 2 - 20), widget.height() / 2);
    return {{island.inWindow(widget, from), island.inWindow(widget, from + QPoint(40, 0))}};
}

// A press on the first shown widget of a type, dragged off it to the content's
// empty header behind the notch.
template <typename T>
std::vector<Stroke> dragOntoEmptySpace(QWidget& body, PinnedIsland& island) {
    const auto widgets = shown<T>(body);
    if (widgets.empty()) return {};
    const QWidget& header = *island.root().header();
    return {{island.inWindow(*widgets.front(), widgets.front()->rect().center()),
             island.inWindow(header, header.rect().center())}};
}

// A press on the empty header behind the notch, dragged onto the first shown widget of a type.
template <typename T>
std::vector<Stroke> dragFromEmptySpace(QWidget& body, PinnedIsland& island) {
    const auto widgets = shown<T>(body);
    if (widgets.empty()) return {};
    const QWidget& header = *island.root().header();
    return {{island.inWindow(header, header.rect().center()),
             island.inWindow(*widgets.front(), widgets.front()->rect().center())}};
}

// Clicks on days of the month grid: the first, today's neighbours, the last,
// then the previous, today and next buttons.
std::vector<Stroke> calendarDays(QWidget& body, PinnedIsland& island) {
    const auto grids = shown<CalendarMonthGrid>(body);
    if (grids.empty()) return {};
    const CalendarMonthGrid& grid = *grids.front();
    std::vector<Stroke> strokes;
    for (int cell : {0, 10, 17, 24, 41}) {
        const QPoint at = island.inWindow(grid, centre(grid.cellRect(cell)));
        strokes.push_back({at, at});
    }
    for (const QRectF& button : {grid.previousButtonRect(), grid.todayButtonRect(), grid.nextButtonRect()}) {
        const QPoint at = island.inWindow(grid, centre(button));
        strokes.push_back({at, at});
    }
    return strokes;
}

struct SectionCase {
    const char* section;
    std::function<std::unique_ptr<SectionWorld>()> make;
    // Its named controls, beyond the sweep over every widget.
    std::vector<Probe> probes;
};

void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.section; }

const std::vector<SectionCase>& sectionCases() {
    constexpr auto full = IslandPresentation::full;
    static const std::vector<SectionCase> cases = {
        {"home", [] { return std::make_unique<HomeWorld>(); }, {}},
        {"music", [] { return std::make_unique<MusicWorld>(); }, {}},
        {"shelf", [] { return std::make_unique<ShelfWorld>(); }, {}},
        {"clipboard",
         [] { return std::make_unique<ClipboardWorld>(); },
         {{"a history row", full, clickFirst<ClipboardRow>},
          {"a history row dragged onto empty space", full, dragOntoEmptySpace<ClipboardRow>}}},
        {"timer",
         [] { return std::make_unique<TimerWorld>(); },
         // The ruler shows while the countdown, the first mode, is idle: before the tabs change the mode.
         {{"a 40-point drag on the ruler", full, dragAcross<RulerSlider>},
          {"a mode tab dragged onto empty space", full, dragOntoEmptySpace<SegmentedControl>},
          {"empty space dragged onto a mode tab", full, dragFromEmptySpace<SegmentedControl>},
          {"the mode tabs", full, everySegment}}},
        {"calendar",
         [] { return std::make_unique<CalendarWorld>(); },
         {{"days and months of the grid", full, calendarDays}}},
        {"notes", [] { return std::make_unique<NotesWorld>(); }, {{"a note's tab", full, clickFirst<NoteTab>}}},
        {"system", [] { return std::make_unique<SystemWorld>(); }, {}},
        {"audio",
         [] { return std::make_unique<AudioWorld>(); },
         {{"a 40-point drag on a volume slider", full, dragAcross<QSlider>}}},
        {"quick", [] { return std::make_unique<QuickWorld>(); }, {{"a pinned item", full, clickFirst<QuickTile>}}},
        {"watch", [] { return std::make_unique<WatchWorld>(); }, {}},
        {"ai", [] { return std::make_unique<AIUsageWorld>(); }, {{"the period tabs", full, everySegment}}},
        {"camera", [] { return std::make_unique<CameraWorld>(); }, {}},
        {"notifications", [] { return std::make_unique<NotificationsWorld>(); }, {}},
    };
    return cases;
}

QString describe(const QWidget& widget) {
    QString text = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(widget.objectName());
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    else if (!widget.accessibleName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget.accessibleName().left(30));
    return text;
}

// A point of `widget` where it is the widget under the pointer (no child or
// sibling over it, not scrolled out of view), in the content's coordinates.
std::optional<QPoint> spotOf(QWidget& widget, QWidget& content) {
    const QRect area = widget.rect();
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column) {
            // The centre first, then around it.
            const int r = row == 1 ? 2 : row == 2 ? 1 : 3;
            const int c = column == 1 ? 2 : column == 2 ? 1 : 3;
            const QPoint local(area.left() + area.width() * c / 4, area.top() + area.height() * r / 4);
            const QPoint point = widget.mapTo(&content, local);
            if (!content.rect().contains(point)) continue;
            QWidget* under = content.childAt(point);
            if ((under ? under : &content) == &widget) return point;
        }
    return std::nullopt;
}

class SectionClicks : public ::testing::TestWithParam<SectionCase> {};
// The sections with named controls.
class SectionControls : public ::testing::TestWithParam<SectionCase> {};

// Every widget of the open island (the header, the tab row inside, the
// section's view with its content): a press and release on it clicks the
// island exactly when no widget took the press, so the pin stays under every
// control and toggles on the island's empty space.
TEST_P(SectionClicks, aClickTogglesThePinOnlyWhereNoControlTakesThePress) {
    const SectionCase& section = GetParam();
    const std::unique_ptr<SectionWorld> world = section.make();
    PinnedIsland island(*world);
    for (IslandPresentation presentation : {IslandPresentation::expanded, IslandPresentation::full})
        for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside}) {
            island.show(section.section, presentation, placement);
            const std::string where = std::string(toString(presentation)) +
                                      (placement == SectionButtonPlacement::inside ? ", tabs inside" : ", tabs beside");
            QWidget& content = *island.root().content();
            ASSERT_NE(island.root().sectionBody(), nullptr) << where;
            std::vector<QPointer<QWidget>> targets{&content};
            for (QWidget* widget : content.findChildren<QWidget*>()) targets.emplace_back(widget);
            int controls = 0, emptySpaces = 0;
            for (const QPointer<QWidget>& target : targets) {
                if (!target || !target->isVisibleTo(&island.window())) continue;
                const std::optional<QPoint> spot = spotOf(*target, content);
                if (!spot) continue;
                const QString what = describe(*target);
                const QPoint at = island.inWindow(content, *spot);
                const bool pinned = island.pinned();
                island.clicks = 0;
                island.stroke(at, at);
                if (island.pressReachedContent()) {
                    ++emptySpaces;
                    EXPECT_EQ(island.clicks, 1) << where << ": a click on " << what.toStdString()
                                                << ", which let the press through, is the island's";
                } else {
                    ++controls;
                    EXPECT_EQ(island.clicks, 0) << where << ": a click on " << what.toStdString()
                                                << ", which took the press, is not the island's";
                }
                // The pin goes back to pinned for the next click.
                if (island.pinned() != pinned) island.model.isPinned.set(pinned);
            }
            EXPECT_GT(controls, 0) << where;
            EXPECT_GT(emptySpaces, 0) << where;
        }
}

// The section's named controls: tabs, the ruler, the days of the month,
// sliders, rows, clicked or dragged; and drags between a control and the
// island's empty space. None toggles the pin.
TEST_P(SectionControls, itsNamedControlsKeepThePin) {
    const SectionCase& section = GetParam();
    const std::unique_ptr<SectionWorld> world = section.make();
    PinnedIsland island(*world);
    for (const Probe& probe : section.probes)
        for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside}) {
            island.show(section.section, probe.presentation, placement);
            const std::string where = std::string(probe.what) + ", " + std::string(toString(probe.presentation)) +
                                      (placement == SectionButtonPlacement::inside ? ", tabs inside" : ", tabs beside");
            const std::vector<Stroke> strokes = probe.strokes(*island.root().sectionBody(), island);
            EXPECT_FALSE(strokes.empty()) << where << ": not shown";
            for (const Stroke& stroke : strokes) {
                island.stroke(stroke.from, stroke.to);
                EXPECT_TRUE(island.pinned())
                    << where << ": the stroke from " << stroke.from.x() << "," << stroke.from.y() << " to "
                    << stroke.to.x() << "," << stroke.to.y() << " unpinned the island";
                island.model.isPinned.set(true);
            }
        }
    // The island's empty space still toggles it, and back.
    island.show(section.section, IslandPresentation::full, SectionButtonPlacement::inside);
    const QWidget& header = *island.root().header();
    const QPoint empty = island.inWindow(header, header.rect().center());
    island.stroke(empty, empty);
    EXPECT_FALSE(island.pinned());
    island.stroke(empty, empty);
    EXPECT_TRUE(island.pinned());
}

// A control a user clicks again and again, clicked twice at one place
// through the window at every island size: what the first click changes
// (the laps' column, a longer countdown, the next phase, Pause for Start)
// moves no control, so the second click lands on the same one, both take
// effect, and neither touches the pin.
TEST(SectionRepeatedClicks, aControlClickedTwiceAtOnePlaceActsTwiceAndKeepsThePin) {
    TimerWorld world;
    TimerService& timers = world.timers();
    const auto laps = [&] { return double(timers.state().value().stopwatch.laps.size()); };
    const auto remaining = [&] { return timers.state().value().countdown.remaining(world.now()); };
    const struct {
        const char* control;  // its accessible name
        TimerMode mode;
        std::function<void()> setUp;
        // What each click adds to, and how much (none: only that it stays put).
        std::function<double()> measure;
        double perClick = 0;
    } cases[] = {
        {"Lap", TimerMode::stopwatch, [&] { timers.toggleStopwatch(); }, laps, 1},
        {"Start", TimerMode::stopwatch, [] {}, {}},
        {"Reset", TimerMode::stopwatch, [&] { timers.toggleStopwatch(), timers.lap(); }, {}},
        {"+1m", TimerMode::timer, [&] { timers.startCountdown(); }, remaining, 60},
        {"Pause", TimerMode::timer, [&] { timers.startCountdown(); }, {}},
        {"Skip", TimerMode::pomodoro, [] {}, {}},
        {"Start", TimerMode::pomodoro, [] {}, {}},
    };
    PinnedIsland island(world);
    for (const SectionGallery::IslandSize& size : SectionGallery::sizes())
        for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside})
            for (const auto& c : cases) {
                timers.resetStopwatch();
                timers.resetCountdown();
                timers.resetPomodoro();
                timers.setMode(c.mode);
                c.setUp();
                island.layout().apply(size.preset, size.width, size.height);
                island.show("timer", IslandPresentation::full, placement);
                const std::string where =
                    std::string(c.control) + ", " + size.name +
                    (placement == SectionButtonPlacement::inside ? ", tabs inside" : ", tabs beside");
                QWidget* control = nullptr;
                for (QWidget* widget : shown<QWidget>(*island.root().sectionBody()))
                    if (widget->accessibleName() == QString::fromUtf8(c.control)) control = widget;
                ASSERT_NE(control, nullptr) << where << ": not shown";
                const QPoint at = island.inWindow(*control, control->rect().center());
                const double before = c.measure ? c.measure() : 0;
                island.clicks = 0;
                for (int click = 1; click <= 2; ++click) {
                    island.stroke(at, at);
                    EXPECT_FALSE(island.pressReachedContent()) << where << ": click " << click << " missed it";
                    EXPECT_EQ(island.window().childAt(at), control) << where << ": it moved after click " << click;
                }
                EXPECT_EQ(island.clicks, 0) << where;
                EXPECT_TRUE(island.pinned()) << where;
                island.model.isPinned.set(true);
                if (c.measure) {
                    EXPECT_DOUBLE_EQ(c.measure() - before, 2 * c.perClick) << where;
                }
            }
}

std::string caseName(const ::testing::TestParamInfo<SectionCase>& row) { return row.param.section; }

INSTANTIATE_TEST_SUITE_P(Sections, SectionClicks, ::testing::ValuesIn(sectionCases()), caseName);

std::vector<SectionCase> casesWithNamedControls() {
    std::vector<SectionCase> cases;
    for (const SectionCase& c : sectionCases())
        if (!c.probes.empty()) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionControls, ::testing::ValuesIn(casesWithNamedControls()), caseName);

}  // namespace

}  // namespace SectionClickTests

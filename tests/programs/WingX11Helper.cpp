// A helper program for the compact wings' X11 test: the island window on the
// X server (QT_QPA_PLATFORM=xcb), assembled as IslandPreview assembles it,
// with the wings of the real posters: the timer service's countdown and its
// "Done" alert, the clipboard toast's "Copied" (its pasteboard is a
// stand-in that the helper changes), and the media wing with the music
// section's own views showing the elapsed time (its now-playing service's
// adapter is a stand-in that reports what the helper is told to play). It
// prints "ready <device pixel ratio>"
// once it runs and reads commands, one per line, from standard input:
//
//   place pill|bar <menu bar height> small|medium|large|custom
//                        places the compact island on the primary screen as
//                        a pill (or a notch-like bar) under a menu bar of that
//                        height, with that island size
//   countdown            starts a 10-minute countdown
//   done                 runs a 1-second countdown to its end ("Done")
//   copy                 changes the clipboard ("Copied")
//   music <seconds>      shows the media wing with a track paused at that
//                        elapsed time
//   bars                 shows the media wing with its equalizer bars (the
//                        default right wing, standing at full height) for a
//                        paused track
//   api <id> <text>      posts the activity <id> with that text as a
//                        client of the local API posts it
//   reset                ends the countdown, the alert, the toast, the
//                        media wing and the API's activities
//   others <n>           queues n more activities of lower priority
//   look                 draws the island now and prints
//                        "look <text>|<count> <wing> <dots> <bars> <outline>":
//                        the right wing's text (also one a feature's own
//                        wing view shows), the number of activities, the
//                        right wing, the drawn activity dots and the media
//                        wing's equalizer bars as "x,y,w,h" in screen
//                        pixels ("-" when none are shown), and "resting"
//                        or "moving": whether the island's outline is still
//                        on its way to its shape (what lies outside it is
//                        not on screen yet)
//   word <file> <text>   writes <text> as a wing draws it, in the wing font
//                        and the screen's pixels, white on black, to the PNG
//                        <file> and prints "word <file>"
//
// It ends when standard input closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Island/IslandSizePreset.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "IslandCore/API/APIClient.h"
#include "IslandCore/API/APIRequests.h"
#include "Services/API/APIActivities.h"
#include "Services/API/APIConsent.h"
#include "Services/API/APIConsentPresenter.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/MusicModule.h"
#include "Services/Music/NowPlayingService.h"
#include "Services/Timers/TimerService.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakePlayerScriptRunner.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Linux/X11PanelWindows.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/SharedInstance.h"

#include "App/IslandPreview/PreviewIsland.h"
#include "Features/Music/MusicSectionViews.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Timers/TimerSectionViews.h"
#include "Island/ActivityDots.h"
#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandRootView.h"
#include "Island/IslandWindowHost.h"
#include "Island/WingViews.h"
#include "UI/Components/EqualizerBars.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The now-playing adapter's stand-in: it runs as long as the service keeps
// it and reports what the helper hands to `say`.
class StandInAdapter final : public LineStreamChild {
public:
    explicit StandInAdapter(LineHandler onLine) : onLine_(std::move(onLine)) {}
    std::error_code start() override {
        current() = this;
        return {};
    }
    void send(std::string_view) override {}
    void stop() override {
        if (current() == this) current() = nullptr;
    }
    int32_t pid() const override { return 0; }
    ~StandInAdapter() override { stop(); }

    static void say(const std::string& line) {
        if (current()) current()->onLine_(line);
    }

private:
    static StandInAdapter*& current() {
        static StandInAdapter* adapter = nullptr;
        return adapter;
    }
    LineHandler onLine_;
};

// The consent window's stand-in: the helper's client never asks for access.
class NoConsentWindow final : public APIConsentPresenter {
public:
    void show(const APIConsentQuestion&, std::function<void(bool)> answer) override { answer(false); }
    void enableAllow() override {}
    void close() override {}
};

// The text a wing shows: its own, or the one a feature's view shows in it.
QString wingText(const QWidget* view) {
    if (!view) return {};
    if (const auto* text = qobject_cast<const WingText*>(view)) return text->text();
    if (const auto* text = view->findChild<const WingText*>())
        return text->isVisibleTo(view) ? text->text() : QString();
    if (const auto* label = view->findChild<const QLabel*>())
        return label->isVisibleTo(view) ? label->text() : QString();
    return {};
}

// A rectangle of a widget in screen pixels, as "x,y,w,h".
std::string onScreen(const QWidget& widget, QRectF rect, double ratio) {
    const QPointF at = QPointF(widget.mapToGlobal(QPoint(0, 0))) + rect.topLeft();
    std::ostringstream text;
    text << at.x() * ratio << ',' << at.y() * ratio << ',' << rect.width() * ratio << ',' << rect.height() * ratio;
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);
    WingMetrics::setTextMeasure(WingText::textWidth);

    FakeUserDefaults defaults;
    // Its own folder in the home the test gives it: the desks run side by side.
    const char* home = std::getenv("HOME");
    const std::filesystem::path support =
        (home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path()) / "korvid-support";
    SettingsStore settings(defaults, support);
    // The toast stays until the test is done with it.
    settings.clipboardHUDDuration.set(3600);
    X11PanelWindows windows;
    FeatureRegistry registry(FeatureRegistry::makeModules());
    LiveActivityCenter center(queue);
    PreviewIsland island(windows, queue, settings, registry, center);

    FakeSoundPlayer sounds;
    TimerService timers(queue, defaults, settings, center, sounds);
    timers.setActive(true);
    // The alert's bell, as the application registers it.
    TimerSectionViews::registerViews(registry, timers);
    // The music section's views over a now-playing service whose adapter is a stand-in.
    ScopedShared<SettingsStore> settingsShared(settings);
    settings.musicRightWing.set(MusicRightWing::elapsed);
    const std::filesystem::path adapter = support / "adapter";
    std::filesystem::create_directories(adapter / "bin");
    std::filesystem::create_directories(adapter / "lib");
    std::ofstream(adapter / "bin" / "korvid-np-host") << "";
    std::ofstream(adapter / "lib" / "libKorvidNowPlaying.so") << "";
    FakeArtworkDecoder artworkDecoder;
    FakePlayerNotificationSource playerNotifications;
    FakePlayerScriptRunner playerScripts;
    FakeWindowList windowList;
    FakeWorkspace workspace;
    NowPlayingService::Configuration nowPlayingConfiguration;
    nowPlayingConfiguration.adapter = NowPlayingService::AdapterPaths::beside(adapter / "bin");
    nowPlayingConfiguration.supportFolder = support;
    NowPlayingService nowPlaying(
        {queue,
         [](LineStreamChild::Spec, LineStreamChild::LineHandler onLine, LineStreamChild::ExitHandler) {
             return std::make_unique<StandInAdapter>(std::move(onLine));
         },
         artworkDecoder, playerNotifications, playerScripts, windowList, workspace},
        nowPlayingConfiguration);
    nowPlaying.start();
    FakeHttpClient http;
    FakeOpenPanel openPanel;
    LyricsService::Configuration lyricsConfiguration;
    lyricsConfiguration.cacheFolder = support / "Lyrics";
    LyricsService lyrics({queue, http, settings, openPanel}, lyricsConfiguration);
    LiveEqualizer equalizer;
    MusicSectionViews::registerViews(registry, {nowPlaying, lyrics, equalizer, workspace});
    FakePasteboard pasteboard;
    FakeEventMonitorBackend monitors;
    ClipboardHUD toast({queue, settings, pasteboard, center, monitors, [] { return false; },
                        [] { return std::deque<std::int64_t>(); }, [] { return false; }});
    toast.refresh();
    // The local API's activities, posted for one client.
    NoConsentWindow consentWindow;
    APIConsent consent(queue, consentWindow);
    APIActivities api({queue, center, sounds, workspace, consent});
    APIClient client;
    client.id = "5F0A3C2E-0000-4000-8000-000000000001";
    client.name = "Build watcher";
    client.scopes = {APIScope::activities};

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const double ratio = screen->devicePixelRatio();
    int others = 0;
    // The island follows the centre as the controller makes it follow.
    auto following = center.current().sink([&](const auto&) { island.show(IslandPresentation::compact, false); });

    const auto run = [&](const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "place") {
            std::string shape, preset;
            double menuBar = 0;
            words >> shape >> menuBar >> preset;
            island.host().layout.apply(islandSizePresetFromString(preset).value_or(IslandSizePreset::medium), 1.2, 0.9);
            island.place(NotchGeometry::metrics(IslandCoordinates::screenFrame(*screen), 0, std::nullopt, std::nullopt,
                                                menuBar, ratio, shape == "pill"));
            island.show(IslandPresentation::compact, false);
        } else if (command == "countdown") {
            timers.resetCountdown();
            timers.setMode(TimerService::Mode::timer);
            timers.setDuration(600);
            timers.startCountdown();
        } else if (command == "done") {
            timers.resetCountdown();
            timers.setMode(TimerService::Mode::timer);
            timers.setDuration(1);
            timers.startCountdown();
        } else if (command == "copy") {
            PasteboardContents contents;
            contents.text = "copied text";
            pasteboard.set(std::move(contents));
        } else if (command == "music") {
            double seconds = 0;
            words >> seconds;
            settings.musicRightWing.set(MusicRightWing::elapsed);
            StandInAdapter::say(R"({"v":1,"type":"state","title":"Song","playing":false,"rate":0,"duration":7200,)"
                                R"("elapsed":)" +
                                std::to_string(seconds) + "}");
            center.post(MusicModule::wing(MusicRightWing::elapsed), ActivityPriority::media);
        } else if (command == "bars") {
            settings.musicRightWing.set(MusicRightWing::equalizer);
            StandInAdapter::say(R"({"v":1,"type":"state","title":"Song","playing":false,"rate":0,"duration":7200,)"
                                R"("elapsed":60})");
            center.post(MusicModule::wing(MusicRightWing::equalizer), ActivityPriority::media);
        } else if (command == "api") {
            std::string id;
            ActivityRequest request;
            words >> id;
            std::getline(words >> std::ws, request.text);
            api.set(id, request, client);
        } else if (command == "reset") {
            timers.resetCountdown();
            timers.dismissFinishedMessage();
            std::vector<std::string> posted;
            api.endAll(client.id);
            for (const auto& [id, activity] : center.activities())
                if (id.rfind("other.", 0) != 0) posted.push_back(id);
            for (const std::string& id : posted) center.end(id);
        } else if (command == "others") {
            for (int i = 0; i < others; ++i) center.end("other." + std::to_string(i));
            words >> others;
            for (int i = 0; i < others; ++i) {
                LiveActivity other;
                other.id = "other." + std::to_string(i);
                other.wingWidth = 48;
                other.leading = [] { return WingContent::icon("music.note", WingTint::primaryText()); };
                other.trailing = [] { return WingContent::icon("waveform", WingTint::secondaryText()); };
                center.post(std::move(other), ActivityPriority::ambient);
            }
        } else if (command == "look") {
            island.show(IslandPresentation::compact, false);
            IslandRootView& root = island.root();
            root.refresh();
            island.host().panel().repaint();
            WingView* wing = root.trailingWing();
            const QString text = wing ? wingText(wing->contentView()) : QString();
            const ActivityDots* dots = root.dots();
            const EqualizerBars* bars =
                wing && wing->contentView() ? wing->contentView()->findChild<EqualizerBars*>() : nullptr;
            const bool barsShown = bars && bars->isVisibleTo(wing);
            std::cout << "look " << (text.isEmpty() ? std::string("-") : text.toStdString()) << '|'
                      << center.count().value() << ' ' << (wing ? onScreen(*wing, QRectF(wing->rect()), ratio) : "-")
                      << ' ' << (dots && dots->isVisible() ? onScreen(*dots, dots->dotsRect(), ratio) : "-") << ' '
                      << (barsShown ? onScreen(*bars, QRectF(bars->rect()), ratio) : "-") << ' '
                      << (island.host().canvas().isMorphing() ? "moving" : "resting") << std::endl;
        } else if (command == "word") {
            std::string file, word;
            words >> file;
            std::getline(words >> std::ws, word);
            const QString text = QString::fromStdString(word);
            const QFontMetricsF metrics(WingText::font());
            QImage image(QSize(int(std::ceil((metrics.horizontalAdvance(text) + 8) * ratio)),
                               int(std::ceil((metrics.height() + 8) * ratio))),
                         QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setFont(WingText::font());
            painter.setPen(Qt::white);
            painter.drawText(QPointF(4, 4 + metrics.ascent()), text);
            painter.end();
            image.save(QString::fromStdString(file), "PNG");
            std::cout << "word " << file << std::endl;
        }
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            run(pending.substr(0, end));
    });
    std::cout << "ready " << ratio << std::endl;
    const int status = QApplication::exec();
    following.cancel();
    return status;
}

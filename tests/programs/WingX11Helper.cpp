// A helper program for the compact wings' X11 test: the island window on the
// X server (QT_QPA_PLATFORM=xcb), assembled as IslandPreview assembles it,
// with the wings of the real posters: the timer service's countdown and its
// "Done" alert, and the clipboard toast's "Copied" (its pasteboard is a
// stand-in that the helper changes). It prints "ready <device pixel ratio>"
// once it runs and reads commands, one per line, from standard input:
//
//   place pill|bar <menu bar height> small|medium|large|custom
//                        places the compact island on the primary screen as
//                        a pill (or a notch-like bar) under a menu bar of that
//                        height, with that island size
//   countdown            starts a 10-minute countdown
//   done                 runs a 1-second countdown to its end ("Done")
//   copy                 changes the clipboard ("Copied")
//   reset                ends the countdown, the alert and the toast
//   others <n>           queues n more activities of lower priority
//   look                 draws the island now and prints
//                        "look <text>|<count> <wing> <dots>": the right wing's
//                        text, the number of activities, and the right wing
//                        and the drawn activity dots as "x,y,w,h" in screen
//                        pixels ("-" when no dots are shown)
//
// It ends when standard input closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Island/IslandSizePreset.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Timers/TimerService.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Linux/X11PanelWindows.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/SharedInstance.h"

#include "App/IslandPreview/PreviewIsland.h"
#include "Features/Timers/TimerSectionViews.h"
#include "Island/ActivityDots.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandRootView.h"
#include "Island/IslandWindowHost.h"
#include "Island/WingViews.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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
    FakePasteboard pasteboard;
    FakeEventMonitorBackend monitors;
    ClipboardHUD toast({queue, settings, pasteboard, center, monitors, [] { return false; },
                        [] { return std::deque<std::int64_t>(); }, [] { return false; }});
    toast.refresh();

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
        } else if (command == "reset") {
            timers.resetCountdown();
            timers.dismissFinishedMessage();
            std::vector<std::string> posted;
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
            const auto* text = wing ? qobject_cast<const WingText*>(wing->contentView()) : nullptr;
            const ActivityDots* dots = root.dots();
            std::cout << "look " << (text ? text->text().toStdString() : std::string("-")) << '|'
                      << center.count().value() << ' ' << (wing ? onScreen(*wing, QRectF(wing->rect()), ratio) : "-")
                      << ' ' << (dots && dots->isVisible() ? onScreen(*dots, dots->dotsRect(), ratio) : "-")
                      << std::endl;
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

// IslandPreview: shows the island window on the primary screen, with the root
// view, the registry's sections and two sample live activities, and changes
// its presentation on command, for screenshots and window-system tests. Until
// the application's own start-up shows the island, this is where it can be seen.
//
// With --render DIR it draws the island offscreen into PNG files in DIR (a
// plain 1920 x 1080 screen at twice the pixel density, for a close look) and
// exits.
//
// With --backdrop a wallpaper-like window fills the top of the screen below
// the island, so screenshots show the island against something other than black.
//
// Commands, one per line on standard input:
//   show hidden|compact|expanded|full
//   section <id>                        (e.g. section ai)
//   buttons inside|sides|hidden         where the section buttons go
//   activities 0|1|2                    how many sample live activities
//   sections <id>,<id>,...              the visible sections, in order
//   trim none|blossom|leaves|sparkles|neon
//   quit
// Reports on standard output:
// With KORVID_PROBE_FILE set, each placement and each settled outline is also
// recorded there, as the island probe records them.
//
//   ready <native window id>               after the first placement
//   settled <presentation> <x> <y> <w> <h>  the outline came to rest (screen
//                                           coordinates, origin bottom left)
//   compositing on|off                      a compositing manager started or
//                                           stopped, and the window followed

#include "App/TerminationSignals.h"
#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandWindowHost.h"
#include "Island/WingViews.h"
#include "App/IslandPreview/PreviewIsland.h"
#include "Services/Island/IslandProbe.h"
#include "Services/Island/WingMetrics.h"
#include "Platform/HomeFolder.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "Platform/Cancellable.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Linux/X11PanelWindows.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Linux has no menu bar over the island; the pill is sized as under a 24-point bar.
constexpr double kMenuBarHeight = 24;

// The sections a user might keep: the tab row of all fourteen is wider than
// the expanded island.
const std::vector<std::string> kPreviewSections = {"home",  "music",    "shelf", "clipboard",
                                                   "timer", "calendar", "ai",    "notifications"};

std::vector<std::string> splitIds(const std::string& list) {
    std::vector<std::string> ids;
    std::istringstream stream(list);
    for (std::string id; std::getline(stream, id, ',');)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

// A quiet stand-in for a desktop wallpaper.
class Backdrop : public QWidget {
public:
    Backdrop() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Backdrop"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient sky(0, 0, width() * 0.3, height());
        sky.setColorAt(0, QColor(0x5f, 0x86, 0xb8));
        sky.setColorAt(0.55, QColor(0x9c, 0x8f, 0xb8));
        sky.setColorAt(1, QColor(0xe0, 0xa8, 0x8c));
        painter.fillRect(rect(), sky);
        QRadialGradient glow(width() * 0.75, height() * 0.8, width() * 0.5);
        glow.setColorAt(0, QColor(255, 220, 180, 110));
        glow.setColorAt(1, QColor(255, 220, 180, 0));
        painter.fillRect(rect(), glow);
    }
};

// Every symbol of the table, named, on the island's black.
QImage symbolSheet() {
    const std::vector<std::string> names = SymbolTable::names();
    const int columns = 6, cellW = 150, cellH = 64;
    const int rows = int((names.size() + 1 + columns - 1) / columns);
    QImage sheet(QSize(columns * cellW, rows * cellH) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont caption = DesignTokens::Typography::caption();
    caption.setPixelSize(9);
    painter.setFont(caption);
    std::vector<std::string> all = names;
    all.push_back("(unknown)");
    for (size_t i = 0; i < all.size(); ++i) {
        const QRectF cell(double(i % columns) * cellW, double(i / columns) * cellH, cellW, cellH);
        SymbolTable::paint(painter, QRectF(cell.x(), cell.y() + 6, cellW / 2.0, 30), all[i], 12,
                           DesignTokens::Palette::primaryText);
        SymbolTable::paint(painter, QRectF(cell.x() + cellW / 2.0, cell.y() + 6, cellW / 2.0, 30), all[i], 12,
                           DesignTokens::Palette::accent);
        painter.setPen(DesignTokens::Palette::secondaryText);
        painter.drawText(QRectF(cell.x(), cell.y() + 40, cellW, 20), Qt::AlignHCenter, QString::fromStdString(all[i]));
    }
    return sheet;
}

// The island's window over a stand-in wallpaper.
QImage snapshot(IslandWindowHost& host) {
    QWidget& panel = host.panel();
    QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, panel.width() * 0.4, panel.height());
    sky.setColorAt(0, QColor(0x5f, 0x86, 0xb8));
    sky.setColorAt(1, QColor(0xc9, 0x9a, 0x9c));
    painter.fillRect(QRect(QPoint(), panel.size()), sky);
    painter.end();
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int render(const QString& folder, MainQueue& queue) {
    QDir().mkpath(folder);
    bool ok = symbolSheet().save(folder + QStringLiteral("/symbols.png"));

    FakePanelWindows windows;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-island-preview");
    FeatureRegistry registry(FeatureRegistry::makeModules());
    LiveActivityCenter center(queue);
    PreviewIsland island(windows, queue, settings, registry, center);
    island.setActivities(1);
    island.setSections(kPreviewSections);
    island.place(
        NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, kMenuBarHeight, 2, true));
    const struct {
        const char* file;
        IslandPresentation presentation;
        const char* section;
    } shots[] = {{"compact", IslandPresentation::compact, "timer"},
                 {"expanded", IslandPresentation::expanded, "timer"},
                 {"full", IslandPresentation::full, "ai"}};
    for (const auto& shot : shots) {
        island.select(shot.section);
        island.show(shot.presentation, false);
        QCoreApplication::processEvents();
        ok = snapshot(island.host())
                 .save(folder + QLatin1Char('/') + QLatin1String(shot.file) + QStringLiteral(".png")) &&
             ok;
    }
    std::cout << "rendered into " << folder.toStdString() << std::endl;
    return ok ? 0 : 1;
}

void report(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("IslandPreview"));
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);

    WingMetrics::setTextMeasure(WingText::textWidth);
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);

    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--render")); at >= 0 && at + 1 < arguments.size())
        return render(arguments[at + 1], queue);
    const bool backdrop = arguments.contains(QStringLiteral("--backdrop"));

    std::unique_ptr<PanelWindows> windows;
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        windows =
            std::make_unique<X11PanelWindows>([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    else
        windows = std::make_unique<FakePanelWindows>();

    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-island-preview");

    FeatureRegistry registry(FeatureRegistry::makeModules());
    LiveActivityCenter center(queue);
    PreviewIsland island(*windows, queue, settings, registry, center);
    IslandWindowHost& host = island.host();
    island.setActivities(1);
    island.setSections(kPreviewSections);
    const IslandProbe probe = IslandProbe::fromEnvironment(defaults, HomeFolder::path());
    // The outline in screen coordinates.
    const auto silhouette = [&] {
        const Rect frame = host.windowFrame();
        const Rect s = host.silhouetteRect();
        return Rect(frame.minX() + s.minX(), frame.minY() + s.minY(), s.width(), s.height());
    };
    host.canvas().onMorphSettled = [&] {
        if (!host.metrics()) return;
        const Rect s = silhouette();
        std::ostringstream line;
        line << "settled " << toString(island.presentation()) << ' ' << s.minX() << ' ' << s.minY() << ' ' << s.width()
             << ' ' << s.height();
        report(line.str());
        probe.record(IslandProbe::Record::forSettled(queue.now(), island.presentation(),
                                                     island.model().isPinned.value(), island.model().section.value(), s,
                                                     host.windowFrame()));
    };

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::cerr << "IslandPreview: no screen\n";
        return 1;
    }
    const NotchMetrics metrics = NotchGeometry::metrics(IslandCoordinates::screenFrame(*screen), 0, std::nullopt,
                                                        std::nullopt, kMenuBarHeight, screen->devicePixelRatio(), true);
    std::unique_ptr<Backdrop> wallpaper;
    if (backdrop) {
        wallpaper = std::make_unique<Backdrop>();
        // The top half of the screen: an undecorated window as large as the
        // screen would count as a fullscreen application for some window
        // managers, which raise those above everything.
        QRect area = screen->geometry();
        area.setHeight(area.height() / 2);
        wallpaper->setGeometry(area);
        wallpaper->show();
    }
    island.place(metrics);
    probe.record(IslandProbe::Record::forRelocate(queue.now(), island.presentation(), island.model().isPinned.value(),
                                                  island.model().section.value(), silhouette(), host.windowFrame()));
    report("ready " + std::to_string(host.panel().nativeId()));
    const Cancellable compositorReport = windows->compositingChanged().sink(
        [&](std::monostate) { report(windows->isCompositing() ? "compositing on" : "compositing off"); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::istringstream words(pending.substr(0, end));
            std::string command, argument;
            words >> command >> argument;
            if (command == "quit") {
                QApplication::quit();
            } else if (command == "show" && islandPresentationFromString(argument)) {
                island.show(*islandPresentationFromString(argument), true);
            } else if (command == "section" && island.select(argument)) {
                island.show(island.presentation(), true);
            } else if (command == "buttons" && sectionButtonPlacementFromString(argument)) {
                island.setButtonPlacement(*sectionButtonPlacementFromString(argument));
            } else if (command == "activities" && (argument == "0" || argument == "1" || argument == "2")) {
                island.setActivities(argument[0] - '0');
                island.show(island.presentation(), true);
            } else if (command == "sections") {
                island.setSections(splitIds(argument));
                island.show(island.presentation(), true);
            } else if (command == "trim" && islandTrimStyleFromString(argument)) {
                settings.islandTrim.set(*islandTrimStyleFromString(argument));
                island.redraw();
            } else if (!command.empty()) {
                std::cerr << "IslandPreview: unknown command: " << pending.substr(0, end) << '\n';
            }
        }
    });

    return QApplication::exec();
}

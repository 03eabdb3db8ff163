// IslandPreview: shows the island window on the primary screen and changes its
// presentation on command, for screenshots and window-system tests. Until the
// application's own start-up shows the island, this is where it can be seen.
//
// With --render DIR it draws the island's views offscreen into PNG files in
// DIR (at twice the pixel density, for a close look) and exits.
//
// With --backdrop a wallpaper-like window fills the top of the screen below the island,
// so screenshots show the island against something other than black.
//
// Commands, one per line on standard input:
//   show hidden|compact|expanded|full [regular|wide|large]
//   trim none|blossom|leaves|sparkles|neon
//   quit
// Reports on standard output:
//   ready <native window id>               after the first placement
//   settled <presentation> <x> <y> <w> <h>  the outline came to rest (screen
//                                           coordinates, origin bottom left)

#include "App/TerminationSignals.h"
#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandWindowHost.h"
#include "IslandCore/Island/NotchGeometry.h"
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
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Linux has no menu bar over the island; the pill is sized as under a 24-point bar.
constexpr double kMenuBarHeight = 24;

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

int render(const QString& folder) {
    QDir().mkpath(folder);
    const bool ok = symbolSheet().save(folder + QStringLiteral("/symbols.png"));
    std::cout << "rendered into " << folder.toStdString() << std::endl;
    return ok ? 0 : 1;
}

void report(const std::string& line) {
    std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("IslandPreview"));
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);

    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--render")); at >= 0 && at + 1 < arguments.size())
        return render(arguments[at + 1]);
    const bool backdrop = arguments.contains(QStringLiteral("--backdrop"));

    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);

    std::unique_ptr<PanelWindows> windows;
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        windows = std::make_unique<X11PanelWindows>();
    else
        windows = std::make_unique<FakePanelWindows>();

    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-island-preview");

    IslandWindowHost host(nullptr, nullptr, *windows, queue, settings);
    IslandPresentation presentation = IslandPresentation::compact;
    host.canvas().onMorphSettled = [&] {
        if (!host.metrics()) return;
        const Rect frame = host.windowFrame();
        const Rect s = host.silhouetteRect();
        std::ostringstream line;
        line << "settled " << toString(presentation) << ' ' << frame.minX() + s.minX() << ' ' << frame.minY() + s.minY()
             << ' ' << s.width() << ' ' << s.height();
        report(line.str());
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
    host.place(metrics, presentation, 0);
    report("ready " + std::to_string(host.panel().nativeId()));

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
            std::string command, first, second;
            words >> command >> first >> second;
            if (command == "quit") {
                QApplication::quit();
            } else if (command == "show" && islandPresentationFromString(first)) {
                presentation = *islandPresentationFromString(first);
                if (const auto sizeClass = sectionSizeClassFromString(second)) host.sizeClass = *sizeClass;
                host.reshape(presentation, 0, true);
            } else if (command == "trim" && islandTrimStyleFromString(first)) {
                settings.islandTrim.set(*islandTrimStyleFromString(first));
                host.reshape(presentation, 0, false);
            } else if (!command.empty()) {
                std::cerr << "IslandPreview: unknown command: " << pending.substr(0, end) << '\n';
            }
        }
    });

    return QApplication::exec();
}

#include "Platform/Qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        signalChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { signalChange(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { signalChange(); });
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { signalChange(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { signalChange(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { signalChange(); });
}

void QtScreens::signalChange() { changed_.send(std::monostate{}); }

std::vector<ScreenInfo> QtScreens::screens() const {
    std::vector<ScreenInfo> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const QRect a = screen->availableGeometry();
        const std::string name = screen->name().toStdString();
        out.push_back(ScreenInfo{name, displayID(name), Rect(g.x(), g.y(), g.width(), g.height()),
                                 Rect(a.x(), a.y(), a.width(), a.height()), screen->devicePixelRatio()});
    }
    return out;
}

std::uint32_t QtScreens::displayID(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

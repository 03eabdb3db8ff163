#include "Platform/Qt/QtOwnWindows.h"

#include "Platform/Log.h"
#include "Platform/OnScreenWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The property that marks a window placed before: shown again, it stays where the user left it.
constexpr const char* kPlacedProperty = "korvidPlacedBefore";

bool isFramed(Qt::WindowFlags flags) {
    const Qt::WindowType type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return false;
    return !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::BypassWindowManagerHint));
}

WindowPlacement::Island islandFor(const QWindow& window) {
    const QVariant value = window.property(QtOwnWindows::kIslandProperty);
    if (!value.isValid()) return WindowPlacement::Island::stays;
    return WindowPlacement::Island(
        std::clamp(value.toInt(), int(WindowPlacement::Island::stays), int(WindowPlacement::Island::hides)));
}

}  // namespace

QtOwnWindows::QtOwnWindows(OnScreenWindows* onScreen) : onScreen_(onScreen) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            learnMargins(focus);
            refresh();
        });
    }
    state_ = current();
}

QtOwnWindows::~QtOwnWindows() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool QtOwnWindows::takesKeysWhileShown(const QWindow& window) {
    if (!window.isVisible()) return false;
    const Qt::WindowType type = window.type();
    if (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup) return true;
    if (window.modality() != Qt::NonModal) return true;
    return window.property(kTakesKeysWhileShownProperty).toBool();
}

bool QtOwnWindows::isPlaced(const QWidget& window) {
    if (!window.isWindow() || window.testAttribute(Qt::WA_DontShowOnScreen)) return false;
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
    return isFramed(window.windowFlags());
}

bool QtOwnWindows::isManaged(const QWindow& window) {
    if (window.parent()) return false;
    const Qt::WindowType type = window.type();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::ForeignWindow) return false;
    return !(window.flags() & (Qt::X11BypassWindowManagerHint | Qt::BypassWindowManagerHint));
}

OwnWindows::State QtOwnWindows::current() {
    State state;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return state;
    if (QWindow* focus = QGuiApplication::focusWindow()) state.focused = static_cast<std::uint64_t>(focus->winId());
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        if (takesKeysWhileShown(*window)) state.keyTakerShown = true;
        state.island = std::max(state.island, islandFor(*window));
    }
    return state;
}

static_assert(OwnWindows::kBroughtForwardEvent >= QEvent::User && OwnWindows::kBroughtForwardEvent <= QEvent::MaxUser);

bool QtOwnWindows::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Type(kBroughtForwardEvent)) {
        // Checked as a window shown again; what the island does for it may change.
        auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        if (widget && widget->isVisible() && isPlaced(*widget)) {
            place(*widget);
            refresh();
        }
        return true;
    }
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    const bool isWidgetWindow = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    if (!watched->isWindowType() && !isWidgetWindow) return false;
    // A window's show event comes before Qt maps it, its hide event after Qt unmapped it.
    if (watched->isWindowType()) followVisibility(*static_cast<QWindow*>(watched), type == QEvent::Show);
    if (isWidgetWindow) {
        auto* widget = static_cast<QWidget*>(watched);
        // A widget's show event comes before its window is mapped, its hide
        // event before the window manager takes the frame away.
        if (type == QEvent::Show && isPlaced(*widget))
            place(*widget);
        else if (type == QEvent::Hide)
            learnMargins(widget->windowHandle());
    }
    refresh();
    refreshSoon();
    return false;
}

void QtOwnWindows::followVisibility(QWindow& window, bool shown) {
    if (!onScreen_ || !isManaged(window) || !window.handle()) return;
    const auto id = static_cast<OnScreenWindows::WindowId>(window.winId());
    if (shown)
        onScreen_->shown(id, window.title().toStdString());
    else
        onScreen_->hidden(id);
}

void QtOwnWindows::place(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle) return;
    std::optional<WindowPlacement::Clearance> clearance = clearance_ ? clearance_() : std::nullopt;
    if (!clearance) {
        QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        clearance = WindowPlacement::Clearance{Rect(area.x(), area.y(), area.width(), area.height())};
    }
    const QMargins m = margins_;
    const QRect client = window.geometry();
    const Size frame{double(client.width() + m.left() + m.right()), double(client.height() + m.top() + m.bottom())};
    const bool again = handle->property(kPlacedProperty).toBool();
    std::vector<Rect> screens;
    if (again)
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            screens.emplace_back(area.x(), area.y(), area.width(), area.height());
        }
    const WindowPlacement placed =
        again ? WindowPlacement::placeAgain(
                    Rect(client.x() - m.left(), client.y() - m.top(), frame.width, frame.height), *clearance, screens)
              : WindowPlacement::place(frame, *clearance);
    // Rounded down and right, away from an island above.
    const QPoint topLeft(int(std::ceil(placed.origin.x)) + m.left(), int(std::ceil(placed.origin.y)) + m.top());
    if (topLeft != client.topLeft()) window.setGeometry(QRect(topLeft, client.size()));
    handle->setProperty(kPlacedProperty, true);
    handle->setProperty(kIslandProperty, int(placed.island));
    Log::display().info("Placed window \"%{public}s\" at %d,%d (frame %gx%g), island %{public}s",
                        window.windowTitle().toStdString(), topLeft.x() - m.left(), topLeft.y() - m.top(), frame.width,
                        frame.height, std::string(toString(placed.island)));
}

void QtOwnWindows::learnMargins(QWindow* window) {
    if (!window || !window->isVisible() || !isFramed(window->flags())) return;
    const QMargins seen = window->frameMargins();
    // A frame has a title bar; none yet while the window manager has not framed the window.
    if (seen.top() > 0) margins_ = seen;
}

void QtOwnWindows::refresh() {
    const State now = current();
    if (now == state_) return;
    state_ = now;
    changed_.send(std::monostate{});
}

void QtOwnWindows::refreshSoon() {
    if (refreshPosted_) return;
    refreshPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPosted_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

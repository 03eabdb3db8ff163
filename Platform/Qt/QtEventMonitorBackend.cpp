#include "Platform/Qt/QtEventMonitorBackend.h"

#include "IslandCore/Foundation/X11KeyMap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMargins>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>

#include <xcb/xcb.h>

namespace {

// Presses remembered for telling a late global report of them apart; a
// global report comes within a few turns of the event loop.
constexpr std::size_t kDeliveredPressMemory = 16;
// Frames of windows that hid, remembered for the report of a press that
// hid them, which comes within a few turns of the event loop.
constexpr std::size_t kHiddenFrameMemory = 16;

bool isPress(EventMonitorEventType type) {
    return type == EventMonitorEventType::leftMouseDown || type == EventMonitorEventType::rightMouseDown;
}

std::optional<EventMonitorEvent> translate(const QEvent* event) {
    using Type = EventMonitorEventType;
    EventMonitorEvent out;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QPointF at = mouse->globalPosition();
        out.x = at.x();
        out.y = at.y();
        if (event->type() == QEvent::MouseMove) {
            out.type = (mouse->buttons() & Qt::LeftButton)    ? Type::leftMouseDragged
                       : (mouse->buttons() & Qt::RightButton) ? Type::rightMouseDragged
                                                              : Type::mouseMoved;
        } else if (mouse->button() == Qt::LeftButton) {
            out.type = event->type() == QEvent::MouseButtonPress ? Type::leftMouseDown : Type::leftMouseUp;
        } else if (mouse->button() == Qt::RightButton) {
            out.type = event->type() == QEvent::MouseButtonPress ? Type::rightMouseDown : Type::rightMouseUp;
        } else {
            return std::nullopt;
        }
        return out;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        out.type = Type::scrollWheel;
        out.x = wheel->globalPosition().x();
        out.y = wheel->globalPosition().y();
        QPointF delta;
        if (!wheel->pixelDelta().isNull()) {
            // A touchpad that reports distances: points.
            out.hasPreciseScrollingDeltas = true;
            delta = wheel->pixelDelta();
        } else {
            // Qt reports eighths of a degree; one wheel notch (15 degrees) is one line.
            delta = QPointF(wheel->angleDelta()) / 120.0;
        }
        // Qt counts sideways scrolling positive to the left (X11's button 6).
        out.scrollDeltaX = -delta.x();
        out.scrollDeltaY = delta.y();
        // Shift turns a vertical wheel sideways, down to the right, as it does
        // in most applications on this desktop (Qt itself turns it with Alt).
        if ((wheel->modifiers() & Qt::ShiftModifier) && out.scrollDeltaX == 0) {
            out.scrollDeltaX = -out.scrollDeltaY;
            out.scrollDeltaY = 0;
        }
        switch (wheel->phase()) {
        case Qt::ScrollBegin: out.scrollPhase = ScrollPhase::began; break;
        case Qt::ScrollUpdate: out.scrollPhase = ScrollPhase::changed; break;
        case Qt::ScrollEnd: out.scrollPhase = ScrollPhase::ended; break;
        case Qt::ScrollMomentum: out.scrollPhase = ScrollPhase::momentum; break;
        case Qt::NoScrollPhase: out.scrollPhase = ScrollPhase::none; break;
        }
        out.isDirectionInvertedFromDevice = wheel->inverted();
        return out;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        out.type = Type::keyDown;
        out.keyCode = key->nativeScanCode();
        // X keycodes are evdev codes + 8.
        if (out.keyCode >= 8)
            if (auto positional = X11KeyMap::keyCodeForEvdev(out.keyCode - 8)) out.positionalKeyCode = *positional;
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Control plays Command's part on this desktop; Super (Meta) plays Control's.
        if (modifiers & Qt::ControlModifier) out.modifierFlags |= EventModifierFlag::command;
        if (modifiers & Qt::ShiftModifier) out.modifierFlags |= EventModifierFlag::shift;
        if (modifiers & Qt::AltModifier) out.modifierFlags |= EventModifierFlag::option;
        if (modifiers & Qt::MetaModifier) out.modifierFlags |= EventModifierFlag::control;
        // Qt names a printable key by the upper-case code point of what it
        // types; special keys lie above the Unicode range.
        const int code = key->key();
        if (code >= 0x20 && code < 0x110000 && code != 0x7f) {
            const char32_t scalar = char32_t(code);
            const QString typed = QString::fromUcs4(&scalar, 1).toLower();
            out.charactersIgnoringModifiers = typed.toStdString();
        }
        out.isARepeat = key->isAutoRepeat();
        return out;
    }
    default: return std::nullopt;
    }
}

// A global position in the window system's pixels, in points: each screen
// keeps its top left, and distances from it shrink by its device pixel
// ratio. A position on no screen goes by the nearest one.
QPointF pointsFromNativePixels(QPointF native) {
    QScreen* nearest = nullptr;
    double nearestDistance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const QRectF area(logical.topLeft(), QSizeF(logical.size()) * screen->devicePixelRatio());
        const double dx = std::max({area.left() - native.x(), 0.0, native.x() - area.right()});
        const double dy = std::max({area.top() - native.y(), 0.0, native.y() - area.bottom()});
        const double distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    if (!nearest) return native;
    const QPointF origin = nearest->geometry().topLeft();
    return origin + (native - origin) / nearest->devicePixelRatio();
}

std::optional<EventMonitorEvent> translateStamped(const QEvent* event) {
    auto out = translate(event);
    if (out && event->isInputEvent()) out->timestamp = static_cast<const QInputEvent*>(event)->timestamp();
    return out;
}

}  // namespace

QtEventMonitorBackend::QtEventMonitorBackend(EventMonitorBackend* global) : global_(global) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtEventMonitorBackend::~QtEventMonitorBackend() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    if (global_)
        for (const auto& [ours, theirs] : globalTokens_) global_->removeMonitor(theirs);
}

std::optional<EventMonitorBackend::Token> QtEventMonitorBackend::addGlobalMonitor(EventMonitorMask mask,
                                                                                  GlobalHandler handler) {
    if (!global_) return std::nullopt;
    auto theirs =
        global_->addGlobalMonitor(mask, [this, handler = std::move(handler)](const EventMonitorEvent& native) {
            EventMonitorEvent event = native;
            if (event.type != EventMonitorEventType::keyDown) {
                const QPointF at = pointsFromNativePixels(QPointF(native.x, native.y));
                event.x = at.x();
                event.y = at.y();
            }
            if (!wasDeliveredHere(event) && !wasOnWindowHiddenSincePress(event) && !isForOwnWindow(event))
                handler(event);
        });
    if (!theirs) return std::nullopt;
    const Token token = next_++;
    globalTokens_.emplace(token, *theirs);
    return token;
}

std::optional<EventMonitorBackend::Token> QtEventMonitorBackend::addLocalMonitor(EventMonitorMask mask,
                                                                                 LocalHandler handler) {
    if (!QCoreApplication::instance()) return std::nullopt;
    const Token token = next_++;
    local_.emplace(token, std::make_pair(mask, std::move(handler)));
    return token;
}

void QtEventMonitorBackend::removeMonitor(Token token) {
    local_.erase(token);
    if (auto it = globalTokens_.find(token); it != globalTokens_.end()) {
        if (global_) global_->removeMonitor(it->second);
        globalTokens_.erase(it);
    }
}

namespace {

// Whether the X window `id` was made on Qt's own X connection: every window
// of ours, also one Qt keeps to itself (the tray icon). False off X11.
bool isMadeOnOurConnection(std::uint64_t id) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return setup && (id & ~std::uint64_t(setup->resource_id_mask)) == setup->resource_id_base;
}

}  // namespace

bool QtEventMonitorBackend::isForOwnWindow(const EventMonitorEvent& event) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    if (event.type == EventMonitorEventType::keyDown) return QGuiApplication::focusWindow() != nullptr;
    // A press the window system found on one of our windows or on the frame
    // round it: ours, even when the press closes the window before it is
    // looked at here (a frame's close button).
    // So is a press on a window of ours another application holds inside its
    // own (the tray icon a tray embeds, which Qt lists as no window of its own).
    for (const std::uint64_t id : {event.windowUnderPointer, event.innermostWindowUnderPointer}) {
        if (id == 0) continue;
        if (isMadeOnOurConnection(id)) return true;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && static_cast<std::uint64_t>(window->winId()) == id) return true;
    }
    const QPoint at(qRound(event.x), qRound(event.y));
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->geometry().contains(at)) continue;
        // A window that takes input only in part of its area (an input shape)
        // says so; pointer events elsewhere go to the windows below it.
        const QVariant input = window->property(kInputRegionProperty);
        if (input.isValid()) {
            if (input.value<QRegion>().contains(window->mapFromGlobal(at))) return true;
            continue;
        }
        const QRegion mask = window->mask();
        if (mask.isEmpty() || mask.contains(window->mapFromGlobal(at))) return true;
    }
    return false;
}

bool QtEventMonitorBackend::wasDeliveredHere(const EventMonitorEvent& event) const {
    if (!isPress(event.type) || event.timestamp == 0) return false;
    return std::find(deliveredPresses_.begin(), deliveredPresses_.end(), std::make_pair(event.type, event.timestamp)) !=
           deliveredPresses_.end();
}

bool QtEventMonitorBackend::wasOnWindowHiddenSincePress(const EventMonitorEvent& event) const {
    if (!isPress(event.type)) return false;
    const QPointF at(event.x, event.y);
    for (const std::uint64_t id : event.windowsHiddenSincePress) {
        // The frame it had when it hid last: the report comes after the hide.
        const auto it = std::find_if(hiddenFrames_.rbegin(), hiddenFrames_.rend(),
                                     [id](const auto& hidden) { return hidden.first == id; });
        if (it != hiddenFrames_.rend() && QRectF(it->second).contains(at)) return true;
    }
    return false;
}

bool QtEventMonitorBackend::eventFilter(QObject* watched, QEvent* event) {
    // Each input event reaches its window first and then the widgets inside;
    // looking at windows only sees it once.
    if (!watched->isWindowType()) return false;
    if (event->type() == QEvent::Expose || event->type() == QEvent::Move) {
        // The frame round a window on screen, while the window manager's frame
        // holds it: by the time the window hides, the frame may have let it go.
        auto* window = static_cast<QWindow*>(watched);
        if (!window->parent() && window->handle() && window->isExposed()) {
            const QMargins margins = window->frameMargins();
            if (!margins.isNull()) frameMargins_[static_cast<std::uint64_t>(window->winId())] = margins;
        }
        return false;
    }
    if (event->type() == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                                        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // The native id may name another window later.
        auto* window = static_cast<QWindow*>(watched);
        if (window->handle()) frameMargins_.erase(static_cast<std::uint64_t>(window->winId()));
        return false;
    }
    if (event->type() == QEvent::Hide) {
        auto* window = static_cast<QWindow*>(watched);
        if (!window->parent() && window->handle()) {
            const auto id = static_cast<std::uint64_t>(window->winId());
            // The window manager may have taken its frame away already (the
            // hide unmapped the window), leaving no margins to ask for.
            QMargins margins = window->frameMargins();
            if (const auto known = frameMargins_.find(id); margins.isNull() && known != frameMargins_.end())
                margins = known->second;
            hiddenFrames_.emplace_back(id, window->geometry().marginsAdded(margins));
            if (hiddenFrames_.size() > kHiddenFrameMemory) hiddenFrames_.pop_front();
        }
        return false;
    }
    auto translated = translateStamped(event);
    if (!translated) return false;
    if (isPress(translated->type) && translated->timestamp != 0) {
        deliveredPresses_.emplace_back(translated->type, translated->timestamp);
        if (deliveredPresses_.size() > kDeliveredPressMemory) deliveredPresses_.pop_front();
    }
    if (local_.empty()) return false;
    translated->window = static_cast<std::uint64_t>(static_cast<QWindow*>(watched)->winId());
    auto monitors = local_;  // a handler may add or remove monitors
    for (auto& [token, entry] : monitors) {
        if (!entry.first.contains(translated->type)) continue;
        if (!entry.second(*translated)) return true;  // swallowed
    }
    return false;
}

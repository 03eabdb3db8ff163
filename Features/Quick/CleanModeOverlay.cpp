#include "Features/Quick/CleanModeOverlay.h"

#include "IslandCore/AIUsage/ClaudeActivitySupport.h"
#include "Platform/MainQueue.h"
#include "Services/Quick/CleanModeController.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

using LabelSupport::localized;

QColor white(double alpha) { return DesignTokens::Palette::white(static_cast<float>(alpha)); }

}  // namespace

CleanModeOverlay::CleanModeOverlay(CleanModeController& controller, MainQueue& queue, QWidget* parent)
    : QWidget(parent), controller_(controller), queue_(queue) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(localized("Cleaning mode"));
    controller_.escapes
        .sink([this](int64_t count) {
            filled_ = static_cast<int>(std::clamp<int64_t>(count, 0, 5));
            update();
        })
        .store(subscriptions_);
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { update(); });
    ticker_.start();
}

QString CleanModeOverlay::countdownText() const {
    const double left = std::max(0.0, controller_.endsAt.value().secondsSince(queue_.now()));
    return localized("Unlocks by itself in %@")
        .replace(QStringLiteral("%@"), QString::fromStdString(ClaudeActivitySupport::formatElapsed(left)));
}

QStringList CleanModeOverlay::texts() const {
    return {localized("Cleaning mode"), localized("Keyboard and mouse are locked. Press Esc 5 times to unlock."),
            countdownText()};
}

void CleanModeOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    const QStringList lines = texts();

    QFont title = font();
    title.setPixelSize(22);
    title.setWeight(QFont::DemiBold);
    QFont callout = font();
    callout.setPixelSize(16);
    QFont caption = font();
    caption.setPixelSize(12);

    // The column: symbol 28, title, callout, dots 10, caption; 14 between them.
    const double symbol = SymbolTable::boxSize(28);
    const double heights[] = {symbol, static_cast<double>(QFontMetrics(title).height()),
                              static_cast<double>(QFontMetrics(callout).height()), 10.0,
                              static_cast<double>(QFontMetrics(caption).height())};
    double total = 14 * 4;
    for (double h : heights) total += h;
    double y = (height() - total) / 2;
    const double cx = width() / 2.0;

    // Dim enough to wipe the screen by, light enough to read.
    SymbolTable::paint(painter, QRectF(cx - symbol / 2, y, symbol, symbol), "sparkles", 28,
                       DesignTokens::Palette::tertiaryText);
    y += heights[0] + 14;
    painter.setPen(DesignTokens::Palette::secondaryText);
    painter.setFont(title);
    painter.drawText(QRectF(0, y, width(), heights[1]), Qt::AlignCenter, lines[0]);
    y += heights[1] + 14;
    painter.setFont(callout);
    painter.drawText(QRectF(0, y, width(), heights[2]), Qt::AlignCenter, lines[1]);
    y += heights[2] + 14;
    const double dotsWidth = 5 * 10 + 4 * 10;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(white(i < filled_ ? 0.55 : 0.12));
        painter.drawEllipse(QRectF(cx - dotsWidth / 2 + i * 20, y, 10, 10));
    }
    y += heights[3] + 14;
    painter.setPen(DesignTokens::Palette::secondaryText);
    painter.setFont(caption);
    painter.drawText(QRectF(0, y, width(), heights[4]), Qt::AlignCenter, lines[2]);
}

QtCleanModeOverlays::QtCleanModeOverlays(CleanModeController& controller, MainQueue& queue)
    : controller_(controller), queue_(queue) {}

QtCleanModeOverlays::~QtCleanModeOverlays() { hide(); }

void QtCleanModeOverlays::show() {
    if (!windows_.empty()) return;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto window = std::make_unique<CleanModeOverlay>(controller_, queue_);
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
        window->setWindowTitle(QStringLiteral("Korvid Clean Mode"));
        window->setGeometry(screen->geometry());
        window->show();
        window->raise();
        windows_.push_back(std::move(window));
    }
}

void QtCleanModeOverlays::hide() {
    for (auto& window : windows_) window->hide();
    windows_.clear();
}

#include "Features/Shelf/ShelfPanelWindows.h"

#include "UI/Components/DropTargetView.h"
#include "Features/Shelf/ShelfContentView.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "Platform/PanelWindows.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/ActivitySpinner.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kPanelRadius = 18;
constexpr int kFadeMilliseconds = 150;

// Re-reads the store on the next turn after any change it announces.
template <typename Source>
void watch(std::vector<Cancellable>& bag, const Source& source, QWidget* view, std::function<void()> refresh) {
    source.publisher()
        .sink([view = QPointer<QWidget>(view), refresh](const auto&) {
            if (!view) return;
            QTimer::singleShot(0, view.data(), [view, refresh] {
                if (view) refresh();
            });
        })
        .store(bag);
}

}  // namespace

// ---- panel content

ShelfPanelView::ShelfPanelView(ShelfService& service, SettingsStore& settings, Workspace& workspace,
                               std::function<void()> onClose, bool opaque, QWidget* parent)
    : QWidget(parent), service_(service), opaque_(opaque) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView("tray.full.fill", 13, DesignTokens::Palette::primaryText, this));
    auto* title = new QLabel(ShelfViewSupport::localized("Shelf"), this);
    title->setFont(DesignTokens::Typography::title());
    QPalette primary = title->palette();
    primary.setColor(QPalette::WindowText, DesignTokens::Palette::primaryText);
    title->setPalette(primary);
    header->addWidget(title);
    count_ = new QLabel(this);
    count_->setFont(DesignTokens::Typography::caption());
    QPalette secondary = count_->palette();
    secondary.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
    count_->setPalette(secondary);
    header->addWidget(count_);
    spinner_ = new ActivitySpinner(12, 1.5, this);
    header->addWidget(spinner_);
    header->addStretch(1);
    clear_ = new ToolbarTextButton(
        ShelfViewSupport::localized("Clear"), [this] { service_.clearAll(); }, this);
    header->addWidget(clear_);
    header->addWidget(new IconButton("xmark", ShelfViewSupport::localized("Close"),
                                     DesignTokens::Palette::secondaryText, std::move(onClose), this));
    column->addLayout(header);

    content_ = new ShelfContentView(service, settings, workspace, ShelfContentView::Style::strip, this);
    column->addWidget(content_, 1);

    watch(subscriptions_, service_.items(), this, [this] { refresh(); });
    watch(subscriptions_, service_.busyJobs(), this, [this] { refresh(); });
    refresh();
}

void ShelfPanelView::refresh() {
    const auto n = static_cast<long long>(service_.items().value().size());
    count_->setText(QString::number(n));
    count_->setVisible(n > 0);
    clear_->setVisible(n > 0);
    spinner_->setVisible(service_.busyJobs().value() >= 1);
}

QString ShelfPanelView::countText() const { return count_->isVisibleTo(this) ? count_->text() : QString(); }

void ShelfPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(DesignTokens::Palette::hairline, 0.5));
    painter.setBrush(opaque_ ? DesignTokens::Palette::panelOpaque : DesignTokens::Palette::panel);
    painter.drawRoundedRect(card, kPanelRadius, kPanelRadius);
}

// ---- peek handle

ShelfPeekView::ShelfPeekView(ShelfService& service, QWidget* parent) : QWidget(parent), service_(service) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    watch(subscriptions_, service_.items(), this, [this] { update(); });
}

void ShelfPeekView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::black(0.85f));
    painter.drawEllipse(frame.adjusted(2, 2, -2, -2));
    SymbolTable::paint(painter, frame, "tray.full.fill", 13, DesignTokens::Palette::accent);
    const QString count = QString::number(service_.items().value().size());
    const QFont font = ShelfViewSupport::font(9, QFont::Bold);
    const QFontMetricsF metrics(font);
    const double side = std::max(metrics.horizontalAdvance(count), metrics.height()) + 6;
    // 11 points right of and above the centre, moved in as far as the
    // handle's frame needs to hold the whole badge (the window cuts at it).
    const QPointF centre(std::min(frame.center().x() + 11, frame.right() - side / 2),
                         std::max(frame.center().y() - 11, frame.top() + side / 2));
    const QRectF badge(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.setBrush(DesignTokens::Palette::accent);
    painter.drawEllipse(badge);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, count);
}

// ---- windows

ShelfPanelWindows::ShelfPanelWindows(ShelfService& service, SettingsStore& settings, Workspace& workspace,
                                     PanelWindows& panels, std::function<void()> onClose)
    : service_(service), settings_(settings), workspace_(workspace), panels_(panels), close_(std::move(onClose)) {}

ShelfPanelWindows::~ShelfPanelWindows() {
    delete panel_.data();
    delete peek_.data();
}

QWidget* ShelfPanelWindows::makeWindow(const QString& title) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    if (compositing_) window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window->setFocusPolicy(Qt::NoFocus);
    window->setWindowTitle(title);
    panels_.keepAboveOnAllWorkspaces(static_cast<PanelWindows::WindowId>(window->winId()));
    return window;
}

void ShelfPanelWindows::build() {
    if (panel_) return;
    compositing_ = panels_.isCompositing();
    panel_ = makeWindow(QStringLiteral("Korvid Shelf"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The whole panel takes drops (not the shelf's own tiles).
    auto* drop = new DropTargetView(panel_);
    drop->registerForDraggedTypes(DropTargetView::acceptedTypes());
    ShelfService* service = &service_;
    drop->onDragEnter = [service] { service->setDropTargeted(true); };
    drop->onDragExit = [service] { service->setDropTargeted(false); };
    drop->onDrop = [service](const PasteboardContents& contents) { return service->accept(contents); };
    auto* dropLayout = new QVBoxLayout(drop);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    dropLayout->addWidget(new ShelfPanelView(service_, settings_, workspace_, close_, !compositing_, drop));
    layout->addWidget(drop);
    panel_->resize(420, 190);
    if (!compositing_) {
        // Without a compositor the corners are cut by the window's shape.
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 420, 190), kPanelRadius, kPanelRadius);
        panel_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void ShelfPanelWindows::showPanel(const Rect& frame, bool fadeIn) {
    build();
    panel_->setGeometry(static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
                        static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
    if (fade_) fade_->stop();
    if (!fadeIn && panel_->isVisible()) {
        panel_->setWindowOpacity(1.0);
        return;
    }
    if (!compositing_) {
        panel_->setWindowOpacity(1.0);
        panel_->show();
        panel_->raise();
        return;
    }
    if (!panel_->isVisible()) panel_->setWindowOpacity(0.0);
    panel_->show();
    panel_->raise();
    fade_ = new QPropertyAnimation(panel_, "windowOpacity", panel_);
    fade_->setDuration(kFadeMilliseconds);
    fade_->setEndValue(1.0);
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfPanelWindows::fadePanelOut(std::function<void()> faded) {
    if (!panel_) return;
    if (fade_) fade_->stop();
    if (!compositing_) {
        faded();
        return;
    }
    fade_ = new QPropertyAnimation(panel_, "windowOpacity", panel_);
    fade_->setDuration(kFadeMilliseconds);
    fade_->setEndValue(0.0);
    QObject::connect(fade_, &QPropertyAnimation::finished, panel_, [faded] { faded(); });
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfPanelWindows::orderPanelOut() {
    if (panel_) panel_->hide();
}

void ShelfPanelWindows::showPeek(const Rect& frame) {
    if (!peek_) {
        peek_ = makeWindow(QStringLiteral("Korvid Shelf Handle"));
        peek_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(peek_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ShelfPeekView(service_, peek_));
        if (!compositing_) peek_->setMask(QRegion(0, 0, 34, 34, QRegion::Ellipse));
    }
    peek_->setGeometry(static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
                       static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
    peek_->show();
    peek_->raise();
}

void ShelfPanelWindows::hidePeek() {
    if (peek_) peek_->hide();
}

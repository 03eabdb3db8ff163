#include "Features/Camera/CameraPane.h"

#include "IslandCore/Camera/CameraSupport.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "UI/Components/ActivitySpinner.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

// ---- preview

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {}

void CameraPreview::setSource(const CameraFrames& frames) {
    source_ = frames ? frames([this](const QImage& frame) { setFrame(frame); }) : Cancellable();
}

void CameraPreview::setFrame(const QImage& frame) {
    image_ = frame;
    update();
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(rect(), DesignTokens::Palette::control);
    if (image_.isNull()) return;
    const Rect source =
        CameraSupport::aspectFillSource({static_cast<double>(image_.width()), static_cast<double>(image_.height())},
                                        {static_cast<double>(width()), static_cast<double>(height())});
    if (source.isNull()) return;
    // Mirror-inverted, as the user sees themselves in a mirror.
    painter.translate(width(), 0);
    painter.scale(-1, 1);
    painter.drawImage(QRectF(rect()), image_,
                      QRectF(source.origin.x, source.origin.y, source.width(), source.height()));
}

// ---- start button

CameraStartButton::CameraStartButton(std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
    setText(LabelSupport::localized("Start Camera"));
    setFont(DesignTokens::Typography::title());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {

// The design fonts are sized in pixels (points at the device ratio).
double fontSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

}  // namespace

QSize CameraStartButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double symbol = SymbolTable::boxSize(fontSize(font()));
    const double width = symbol + symbolSpacing + metrics.horizontalAdvance(text());
    const double height = std::max(symbol, metrics.height());
    return {static_cast<int>(std::ceil(width)) + 2 * horizontalPadding,
            static_cast<int>(std::ceil(height)) + 2 * verticalPadding};
}

void CameraStartButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QRectF content = capsule.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const double symbol = SymbolTable::boxSize(fontSize(font()));
    SymbolTable::paint(painter, QRectF(content.left(), content.center().y() - symbol / 2, symbol, symbol), "camera",
                       fontSize(font()), DesignTokens::Palette::primaryText);
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.setFont(font());
    painter.drawText(content.adjusted(symbol + symbolSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- pane

CameraPane::CameraPane(CameraService& camera, const CameraFrames& frames, QWidget* parent)
    : QWidget(parent), camera_(camera) {
    using LabelSupport::localized;
    preview_ = new CameraPreview(this);
    preview_->setSource(frames);
    spinner_ = new ActivitySpinner(16, this);
    stop_ = new IconButton(
        "stop.fill", localized("Stop Camera"), DesignTokens::Palette::secondaryText, [this] { camera_.stop(); }, this);
    start_ = new CameraStartButton([this] { camera_.start(); }, this);

    denied_ = new QWidget(this);
    auto* column = new QVBoxLayout(denied_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* deniedText =
        LabelSupport::makeLabel(DesignTokens::Typography::title(), DesignTokens::Palette::primaryText, denied_);
    deniedText->setText(localized("Camera access is off"));
    column->addWidget(deniedText, 0, Qt::AlignHCenter);
    settings_ = new ToolbarTextButton(
        localized("Open Settings"), [this] { camera_.openPrivacySettings(); }, denied_);
    column->addWidget(settings_, 0, Qt::AlignHCenter);
    // The desktop may have no settings application to send the user to.
    settings_->setVisible(camera_.canOpenPrivacySettings());

    unavailable_ =
        LabelSupport::makeLabel(DesignTokens::Typography::body(), DesignTokens::Palette::secondaryText, this);
    unavailable_->setText(localized("No camera available"));

    subscription_ = camera_.state.publisher().sink([this](CameraService::State state) { apply(state); });
}

CameraPane::~CameraPane() {
    subscription_.cancel();
    // Going away while on screen is leaving it too.
    if (isVisible()) camera_.stop();
}

void CameraPane::apply(CameraService::State state) {
    using State = CameraService::State;
    const bool picture = state == State::starting || state == State::running;
    start_->setVisible(state == State::off);
    preview_->setVisible(picture);
    stop_->setVisible(picture);
    spinner_->setVisible(state == State::starting);
    denied_->setVisible(state == State::denied);
    unavailable_->setVisible(state == State::unavailable);
    if (picture) {
        preview_->lower();
        stop_->raise();
        spinner_->raise();
    }
    place();
}

void CameraPane::place() {
    const QRect area = rect();
    const auto centred = [&area](QWidget* widget) {
        const QSize size = widget->sizeHint().boundedTo(area.size());
        widget->setGeometry(QRect(QPoint(), size).translated(area.center() - QRect(QPoint(), size).center()));
    };
    preview_->setGeometry(area);
    centred(spinner_);
    const QSize stop = stop_->sizeHint();
    stop_->setGeometry(area.right() + 1 - stopButtonInset - stop.width(), area.top() + stopButtonInset, stop.width(),
                       stop.height());
    centred(start_);
    centred(denied_);
    centred(unavailable_);
}

void CameraPane::resizeEvent(QResizeEvent*) { place(); }

void CameraPane::showEvent(QShowEvent*) { camera_.checkForCamera(); }

void CameraPane::hideEvent(QHideEvent*) { camera_.stop(); }

void CameraSectionViews::registerViews(FeatureRegistry& registry, CameraService& camera, CameraFrames frames) {
    registry.setViewFactory("camera",
                            [&camera, frames](FeatureModule&, FeatureViewKind) -> std::unique_ptr<FeatureView> {
                                return std::make_unique<WidgetView>(new CameraPane(camera, frames));
                            });
}

#include "Features/AIUsage/ClaudeWingViews.h"

#include "Island/WingViews.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"
#include "UI/WingSources.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

QColor ClaudeWorkingIcon::tint() { return DesignTokens::Palette::assistant; }

ClaudeWorkingIcon::ClaudeWorkingIcon(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, [this] {
        phase_ = std::fmod(phase_ + 0.05 / pulsePeriod, 1.0);
        // A cosine from 1 down to the lowest opacity and back.
        opacity_ = lowestOpacity + (1 - lowestOpacity) * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * phase_));
        QWidget::update();
    });
    timer_->start();
}

void ClaudeWorkingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    SymbolTable::paint(painter, QRectF(rect()), "sparkle", symbolSize, tint());
}

ClaudeElapsedText::ClaudeElapsedText(ClaudeActivityService& service, MainQueue& queue, QWidget* parent)
    : QWidget(parent),
      service_(service),
      queue_(queue),
      text_(new WingText(QString(), DesignTokens::Palette::primaryText, this)),
      timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { update(); });
    timer_->start();
    subscription_ =
        service_.tracker().publisher().dropFirst().receiveOn(queue_).sink([this](const auto&) { update(); });
    update();
}

void ClaudeElapsedText::update() {
    const auto text = service_.workingText(queue_.now());
    text_->set(text ? QString::fromStdString(*text) : QString(), DesignTokens::Palette::primaryText);
    text_->setVisible(text.has_value());
}

QString ClaudeElapsedText::text() const { return text_->isVisibleTo(this) ? text_->text() : QString(); }

void ClaudeElapsedText::resizeEvent(QResizeEvent*) { text_->setGeometry(rect()); }

namespace {

struct ElapsedSource {
    ClaudeActivityService& service;
};

}  // namespace

std::shared_ptr<const void> ClaudeWingViews::registerRenderers(ClaudeActivityService& service) {
    auto owner = WingSources<ElapsedSource>::install({service});
    WingView::registerCustom(ClaudeActivityService::kWorkingIconKind,
                             [](const std::string&) -> QWidget* { return new ClaudeWorkingIcon(); });
    WingView::registerCustom(ClaudeActivityService::kElapsedTextKind, [](const std::string&) -> QWidget* {
        const auto source = WingSources<ElapsedSource>::current();
        if (!source) return nullptr;
        return new ClaudeElapsedText(source->service, MainQueue::shared());
    });
    return owner;
}

#include "Features/Shelf/ShelfActionBar.h"

#include "Features/Shelf/ShelfViewSupport.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/HoverButton.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A suggested action: its symbol and title on a control-coloured capsule.
class SuggestionButton final : public HoverButton {
public:
    SuggestionButton(const ShelfAction& action, std::function<void()> run, QWidget* parent)
        : HoverButton(std::move(run), parent),
          capsule_{action.symbol, 11, QString::fromStdString(action.title), DesignTokens::Palette::primaryText} {
        setText(capsule_.title);
        setFont(DesignTokens::Typography::caption());
        setToolTip(ShelfViewSupport::localized("Suggested: right-click a tile for all actions"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return ShelfViewSupport::capsuleSize(capsule_, font()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        ShelfViewSupport::paintCapsule(
            painter, QRectF(rect()), capsule_, font(),
            isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    }

private:
    ShelfViewSupport::Capsule capsule_;
};

}  // namespace

ShelfProgressBar::ShelfProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(4);
    setMinimumWidth(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spin_.setInterval(30);
    connect(&spin_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % 100;
        update();
    });
}

void ShelfProgressBar::setFraction(std::optional<double> fraction) {
    fraction_ = fraction;
    updateSpin();
    update();
}

void ShelfProgressBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateSpin();
}

void ShelfProgressBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateSpin();
}

void ShelfProgressBar::updateSpin() {
    // The segment moves only where it can be seen: a hidden bar (the shelf's
    // windows and the island's sections are hidden far more often than not)
    // wakes nothing.
    if (!fraction_ && isVisible()) {
        if (!spin_.isActive()) spin_.start();
    } else {
        spin_.stop();
    }
}

void ShelfProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(track, radius, radius);
    painter.setBrush(DesignTokens::Palette::accent);
    if (fraction_) {
        painter.drawRoundedRect(QRectF(0, 0, track.width() * std::clamp(*fraction_, 0.0, 1.0), track.height()), radius,
                                radius);
    } else {
        const double segment = track.width() * 0.3;
        const double x = (track.width() + segment) * phase_ / 100.0 - segment;
        painter.setClipRect(track);
        painter.drawRoundedRect(QRectF(x, 0, segment, track.height()), radius, radius);
    }
}

ShelfActionBar::ShelfActionBar(ShelfService& service, QWidget* parent)
    : QWidget(parent), service_(service), watcher_(this, [this] { refresh(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    jobRow_ = new QWidget(this);
    auto* jobLayout = new QHBoxLayout(jobRow_);
    jobLayout->setContentsMargins(0, 0, 0, 0);
    jobLayout->setSpacing(6);
    jobTitle_ = new QLabel(jobRow_);
    jobTitle_->setFont(DesignTokens::Typography::caption());
    QPalette secondary = jobTitle_->palette();
    secondary.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
    jobTitle_->setPalette(secondary);
    progress_ = new ShelfProgressBar(jobRow_);
    cancel_ = new IconButton(
        "xmark", ShelfViewSupport::localized("Cancel"), DesignTokens::Palette::secondaryText,
        [this] {
            if (jobID_) service_.cancelJob(*jobID_);
        },
        jobRow_);
    jobLayout->addWidget(jobTitle_);
    jobLayout->addWidget(progress_, 1);
    jobLayout->addWidget(cancel_);
    column->addWidget(jobRow_);

    actionRow_ = new QHBoxLayout;
    actionRow_->setContentsMargins(0, 0, 0, 0);
    actionRow_->setSpacing(6);
    actionRow_->addStretch(1);
    toast_ = new QLabel(this);
    toast_->setFont(DesignTokens::Typography::caption());
    QPalette accent = toast_->palette();
    accent.setColor(QPalette::WindowText, DesignTokens::Palette::accent);
    toast_->setPalette(accent);
    undo_ = new ToolbarTextButton(
        ShelfViewSupport::localized("Undo"), [this] { service_.undo(); }, this);
    actionRow_->addWidget(toast_);
    actionRow_->addWidget(undo_);
    column->addLayout(actionRow_);

    // Progress publishes nothing: it is sampled every 0.3 s while a job shows.
    poll_.setInterval(300);
    connect(&poll_, &QTimer::timeout, this, [this] { sampleProgress(); });

    watcher_.watch(service_.jobs());
    watcher_.watch(service_.toast());
    watcher_.watch(service_.undoIDs());
    watcher_.watch(service_.items());
    watcher_.watch(service_.selection());
    refresh();
}

void ShelfActionBar::refresh() {
    std::vector<ShelfItem> targets;
    const auto& selection = service_.selection().value();
    for (const auto& item : service_.items().value())
        if (selection.contains(item.id)) targets.push_back(item);
    const auto suggested = targets.empty() ? std::vector<ShelfAction>{} : service_.suggestedActions(targets);
    const auto& jobs = service_.jobs().value();
    const auto& toast = service_.toast().value();
    const bool hasUndo = !service_.undoIDs().value().empty();
    hasContent_ = !jobs.empty() || toast.has_value() || hasUndo || !suggested.empty();
    setVisible(hasContent_);

    jobRow_->setVisible(!jobs.empty());
    if (!jobs.empty()) {
        jobID_ = jobs.front().id;
        jobTitle_->setText(QString::fromStdString(jobs.front().title));
        sampleProgress();
        if (!poll_.isActive()) poll_.start();
    } else {
        jobID_.reset();
        poll_.stop();
    }

    std::vector<std::string> ids;
    for (const auto& action : suggested) ids.push_back(action.id);
    if (ids != suggestionIDs_) {
        for (QWidget* button : suggestions_) delete button;
        suggestions_.clear();
        int index = 0;
        for (const auto& action : suggested) {
            auto* button = new SuggestionButton(
                action,
                [this, id = action.id] {
                    // The selection as it is at the press.
                    std::vector<ShelfItem> now;
                    const auto& selected = service_.selection().value();
                    for (const auto& item : service_.items().value())
                        if (selected.contains(item.id)) now.push_back(item);
                    for (const auto& candidate : service_.suggestedActions(now))
                        if (candidate.id == id) {
                            service_.run(candidate, now);
                            return;
                        }
                },
                this);
            button->setObjectName(QString::fromStdString(action.id));
            actionRow_->insertWidget(index++, button);
            suggestions_.push_back(button);
        }
        suggestionIDs_ = ids;
    }
    toast_->setVisible(toast.has_value());
    toast_->setText(toast ? QString::fromStdString(*toast) : QString());
    undo_->setVisible(hasUndo);
}

void ShelfActionBar::sampleProgress() {
    const auto& jobs = service_.jobs().value();
    if (jobs.empty()) return;
    const auto& progress = *jobs.front().progress;
    progress_->setFraction(progress.totalUnitCount() >= 1 ? std::optional<double>(progress.fractionCompleted())
                                                          : std::nullopt);
}

QString ShelfActionBar::jobTitle() const { return jobRow_->isVisibleTo(this) ? jobTitle_->text() : QString(); }
QString ShelfActionBar::toastText() const { return toast_->isVisibleTo(this) ? toast_->text() : QString(); }
bool ShelfActionBar::showsUndo() const { return undo_->isVisibleTo(this); }

QWidget* ShelfActionBar::suggestionButton(const std::string& id) const {
    for (size_t i = 0; i < suggestionIDs_.size(); ++i)
        if (suggestionIDs_[i] == id) return suggestions_[i];
    return nullptr;
}

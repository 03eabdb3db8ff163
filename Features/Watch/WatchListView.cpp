#include "Features/Watch/WatchListView.h"

#include "Features/Watch/WatchEditorWindowController.h"
#include "Features/Watch/WatchProgressBar.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/AppResources.h"
#include "Services/Watch/WatchRuleText.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"
#include "UI/RebuiltContent.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using LabelSupport::localized;
using RunState = WatchService::RunState;

const QColor kGreen = DesignTokens::Palette::success;

QFont detailFont() {
    QFont font;
    font.setPixelSize(10);
    return font;
}

bool isMatched(const std::optional<WatchService::Status>& status) { return status && status->matched; }

}  // namespace

// ---- row

WatchRow::WatchRow(WatchService& service, const UUID& id, bool compact, std::function<void(const RegionWatch&)> edit,
                   QWidget* parent)
    : QWidget(parent), service_(service), id_(id) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);

    symbol_ = new SymbolView("eye", 13, DesignTokens::Palette::accent, this);
    symbol_->setFixedWidth(18);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    name_ = new ElidedLabel(DesignTokens::Typography::body(), DesignTokens::Palette::primaryText, this);
    name_->setTextFormat(Qt::PlainText);
    detail_ = LabelSupport::makeLabel(detailFont(), DesignTokens::Palette::tertiaryText, this);
    detail_->setTextFormat(Qt::PlainText);
    // Both lines take the room the row leaves them, never more.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    row->addSpacing(4);

    progress_ = new WatchProgressBar(70, DesignTokens::Palette::control, this);
    row->addWidget(progress_, 0, Qt::AlignVCenter);

    status_ = LabelSupport::makeLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, this);
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->setMaximumWidth(90 + 2);
    // The last letter's ink may reach a pixel past its advance.
    status_->setContentsMargins(0, 0, 2, 0);
    row->addWidget(status_, 0, Qt::AlignVCenter);

    if (!compact) {
        const QColor tint = DesignTokens::Palette::secondaryText;
        rearm_ = new IconButton(
            "arrow.clockwise", localized("Watch again"), tint, [this] { service_.rearm(id_); }, this);
        toggle_ = new IconButton(
            "pause.fill", localized("Pause"), tint, [this] { service_.toggle(id_); }, this);
        edit_ = new IconButton(
            "slider.horizontal.3", localized("Edit…"), tint,
            [this, edit = std::move(edit)] {
                if (watch_ && edit) edit(*watch_);
            },
            this);
        // Deleting asks nothing: the row goes at once.
        delete_ = new IconButton(
            "trash", localized("Delete"), tint, [this] { service_.remove(id_); }, this);
        for (IconButton* button : {rearm_, toggle_, edit_, delete_}) row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void WatchRow::display(const RegionWatch& watch, const std::optional<WatchService::Status>& status) {
    watch_ = watch;
    const QColor tint = isMatched(status) ? kGreen : DesignTokens::Palette::accent;
    symbol_->setName(WatchListView::symbol(watch, status));
    symbol_->setColor(tint);
    // Names, application names and status texts are shown as they are.
    name_->setFullText(LabelSupport::text(watch.name));
    detailText_ = LabelSupport::text(WatchListView::detail(watch, status));
    detail_->setToolTip(detailText_);
    elide();
    const bool hasProgress = status && status->progress;
    progress_->setVisible(hasProgress);
    if (hasProgress) {
        progress_->setValue(*status->progress);
        progress_->setTint(tint);
    }
    const QString statusText = status ? LabelSupport::text(status->text) : QString();
    status_->setText(status_->fontMetrics().elidedText(statusText, Qt::ElideRight, 90));
    if (toggle_) {
        rearm_->setVisible(isMatched(status));
        toggle_->setSystemImage(watch.enabled ? "pause.fill" : "play.fill");
        toggle_->setLabel(watch.enabled ? localized("Pause") : localized("Resume"));
    }
}

std::vector<IconButton*> WatchRow::buttons() const {
    std::vector<IconButton*> out;
    for (IconButton* button : {rearm_, toggle_, edit_, delete_})
        if (button && !button->isHidden()) out.push_back(button);
    return out;
}

void WatchRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

// The detail line stays on one line: cut at the end to the room it has.
void WatchRow::elide() {
    const int room = std::max(detail_->width(), 40);
    detail_->setText(detail_->fontMetrics().elidedText(detailText_, Qt::ElideRight, room));
}

void WatchRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ---- list

std::string WatchListView::symbol(const RegionWatch& watch, const std::optional<WatchService::Status>& status) {
    if (!watch.enabled) return "pause.circle";
    if (!status) return "eye";
    switch (status->state) {
    case RunState::watching: return status->matched ? "checkmark.circle.fill" : "eye";
    case RunState::hidden: return "eye.slash";
    case RunState::missing: return "questionmark.app";
    case RunState::paused: return "moon.zzz";
    case RunState::noPermission: return "lock.fill";
    }
    return "eye";
}

std::string WatchListView::detail(const RegionWatch& watch, const std::optional<WatchService::Status>& status) {
    if (status && status->state == RunState::noPermission)
        return AppResources::localized("Needs Screen Recording permission (Settings \u203A Permissions)");
    return watch.appName + " \u00B7 " + WatchRuleText::describe(watch.rule);
}

WatchListView::WatchListView(WatchService& service, bool compact, OpenEditor openEditor, QWidget* parent)
    : QWidget(parent), service_(service), compact_(compact), openEditor_(std::move(openEditor)) {
    if (!openEditor_) openEditor_ = [](const std::optional<RegionWatch>&) {};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    if (!compact_) {
        header_ = new QWidget(this);
        auto* headerRow = new QHBoxLayout(header_);
        headerRow->setContentsMargins(0, 0, 0, 0);
        auto* caption =
            LabelSupport::makeLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, header_);
        caption->setText(
            localized("Get alerted when part of any window changes: a download finishes, a build goes "
                      "green, a number crosses a limit."));
        caption->setWordWrap(true);
        caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 2 + 2);
        headerRow->addWidget(caption, 1);
        newButton_ = new ToolbarTextButton(
            localized("New Watch\u2026"), [this] { openEditor_(std::nullopt); }, header_);
        headerRow->addWidget(newButton_, 0, Qt::AlignVCenter);
        column->addWidget(header_);
    }

    empty_ = new EmptyStateView("eye", localized("Nothing watched"),
                                localized("Pick a region of a window and a rule; frames never leave memory"), this);
    column->addWidget(empty_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget:!window { background: transparent; }"));
    auto* content = new QWidget;
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    rowsLayout_->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    const auto later = [this](const auto&) {
        // Both announce before they store: redraw once the new value is in.
        if (refreshQueued_) return;
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshQueued_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    };
    service_.watches().publisher().dropFirst().sink(later).store(subscriptions_);
    service_.statuses().publisher().dropFirst().sink(later).store(subscriptions_);
    refresh();
}

void WatchListView::refresh() {
    const auto& watches = service_.watches().value();
    const auto& statuses = service_.statuses().value();
    std::vector<RegionWatch> shown = watches;
    // The compact island lists the first two.
    if (compact_ && shown.size() > 2) shown.resize(2);

    empty_->setVisible(shown.empty());
    scroll_->setVisible(!shown.empty());

    bool sameRows = rows_.size() == shown.size();
    for (size_t i = 0; sameRows && i < shown.size(); ++i) sameRows = rows_[i]->id() == shown[i].id;
    if (!sameRows) {
        for (WatchRow* row : rows_) {
            rowsLayout_->removeWidget(row);
            row->deleteLater();
        }
        rows_.clear();
        for (const RegionWatch& watch : shown) {
            auto* row = new WatchRow(
                service_, watch.id, compact_, [this](const RegionWatch& edited) { openEditor_(edited); },
                scroll_->widget());
            rowsLayout_->insertWidget(static_cast<int>(rows_.size()), row);
            rows_.push_back(row);
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        auto it = statuses.find(shown[i].id);
        rows_[i]->display(shown[i], it == statuses.end() ? std::nullopt : std::optional(it->second));
    }
    showRowsThatFit();
}

void WatchListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showRowsThatFit();
}

// The compact island shows whole rows only; the full one scrolls.
void WatchListView::showRowsThatFit() {
    if (compact_ && !rows_.empty())
        RebuiltContent::showWholeRows(std::vector<QWidget*>(rows_.begin(), rows_.end()), rowsLayout_->spacing(),
                                      scroll_->height());
}

void WatchSectionViews::registerViews(FeatureRegistry& registry, WatchService& service,
                                      WatchEditorWindowController& editor) {
    registry.setViewFactory("watch", [&service, &editor](FeatureModule&, FeatureViewKind kind) {
        return std::make_unique<WidgetView>(new WatchListView(
            service, kind == FeatureViewKind::expanded,
            [&editor](const std::optional<RegionWatch>& watch) { editor.show(watch, std::nullopt); }));
    });
}

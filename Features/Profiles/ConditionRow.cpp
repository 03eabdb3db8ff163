#include "Features/Profiles/ConditionRow.h"

#include "Features/Profiles/ProfileViewSupport.h"
#include "Platform/Workspace.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ProfileViewSupport;
using LabelSupport::localized;

namespace {

using C = ProfileCondition;

QTime timeOf(int64_t minute) {
    const int64_t m = std::clamp<int64_t>(minute, 0, 24 * 60 - 1);
    return QTime(static_cast<int>(m / 60), static_cast<int>(m % 60));
}

int64_t minuteOf(const QTime& time) { return time.hour() * 60 + time.minute(); }

}  // namespace

ConditionRow::ConditionRow(ProfileCondition condition, Change change, PickApp pickApp, Workspace& workspace,
                           QWidget* parent)
    : QWidget(parent),
      condition_(std::move(condition)),
      change_(std::move(change)),
      pickApp_(std::move(pickApp)),
      workspace_(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    auto* bullet = new QLabel(this);
    bullet->setObjectName(QStringLiteral("bullet"));
    bullet->setPixmap(SymbolTable::icon("smallcircle.filled.circle", 6).pixmap(8, 8));
    bullet->setContentsMargins(0, 5, 0, 0);
    row->addWidget(bullet, 0, Qt::AlignTop);
    content_ = new QVBoxLayout();
    content_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(content_, 0);
    row->addStretch(1);
    auto* remove = symbolButton("minus.circle", localized("Remove Condition"), this);
    remove->setObjectName(QStringLiteral("removeCondition"));
    connect(remove, &QToolButton::clicked, this, [this] {
        if (change_) change_(std::nullopt);
    });
    row->addWidget(remove, 0, Qt::AlignTop);
    build();
}

QString ConditionRow::capitalizedSummary(const ProfileCondition& condition) {
    QString summary = LabelSupport::text(condition.summary());
    if (!summary.isEmpty()) summary[0] = summary[0].toUpper();
    return summary;
}

QString ConditionRow::applicationName(Workspace& workspace, const std::string& id) {
    if (auto entry = workspace.application(id); entry && !entry->name.empty()) return LabelSupport::text(entry->name);
    return LabelSupport::text(id);
}

void ConditionRow::setCondition(const ProfileCondition& condition) {
    const bool sameKind = condition.value.index() == condition_.value.index();
    condition_ = condition;
    if (sameKind)
        showCondition();
    else
        build();
}

void ConditionRow::build() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    start_ = end_ = nullptr;
    chips_.clear();
    everyDay_ = nullptr;
    appLines_ = nullptr;
    summary_ = nullptr;
    if (std::holds_alternative<C::AppFrontmost>(condition_.value))
        buildApps(column);
    else if (std::holds_alternative<C::TimeRange>(condition_.value))
        buildTimeRange(column);
    else {
        summary_ = new QLabel(body_);
        summary_->setObjectName(QStringLiteral("summary"));
        column->addWidget(summary_);
    }
    content_->addWidget(body_);
    showCondition();
}

void ConditionRow::buildApps(QVBoxLayout* column) {
    column->addWidget(new QLabel(localized("One of these apps is frontmost:"), body_));
    appLines_ = new QVBoxLayout();
    appLines_->setSpacing(2);
    column->addLayout(appLines_);
    auto* add = new QPushButton(localized("Add App…"), body_);
    add->setObjectName(QStringLiteral("addApp"));
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    QPalette palette = add->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    add->setPalette(palette);
    connect(add, &QPushButton::clicked, this, [this] {
        const auto* apps = std::get_if<C::AppFrontmost>(&condition_.value);
        if (!apps || !pickApp_) return;
        const std::optional<std::string> id = pickApp_();
        if (!id) return;
        if (std::find(apps->bundleIDs.begin(), apps->bundleIDs.end(), *id) != apps->bundleIDs.end()) return;
        C::AppFrontmost next = *apps;
        next.bundleIDs.push_back(*id);
        if (change_) change_(ProfileCondition{next});
    });
    column->addWidget(add, 0, Qt::AlignLeft);
}

void ConditionRow::buildTimeRange(QVBoxLayout* column) {
    auto* times = new QHBoxLayout();
    times->setSpacing(6);
    times->addWidget(new QLabel(localized("Between"), body_));
    auto makePicker = [this](const char* name, bool isStart) {
        auto* picker = new QTimeEdit(body_);
        picker->setObjectName(QString::fromLatin1(name));
        picker->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        connect(picker, &QTimeEdit::timeChanged, this, [this, isStart](const QTime& time) {
            const auto* range = std::get_if<C::TimeRange>(&condition_.value);
            if (!range) return;
            C::TimeRange next = *range;
            (isStart ? next.startMinute : next.endMinute) = minuteOf(time);
            if (next == *range) return;
            if (change_) change_(ProfileCondition{next});
        });
        return picker;
    };
    start_ = makePicker("startTime", true);
    end_ = makePicker("endTime", false);
    times->addWidget(start_);
    times->addWidget(new QLabel(localized("and"), body_));
    times->addWidget(end_);
    times->addStretch(1);
    column->addLayout(times);

    auto* chips = new QHBoxLayout();
    chips->setSpacing(3);
    const std::vector<std::string> symbols = Calendar::veryShortWeekdaySymbols(LabelSupport::localeID());
    for (int k = 0; k < 7; ++k) {
        auto* chip = new QToolButton(body_);
        chip->setObjectName(QStringLiteral("weekday%1").arg(k + 1));
        chip->setText(LabelSupport::text(symbols[static_cast<size_t>(k)]));
        chip->setFixedSize(24, 22);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::clicked, this, [this, day = k + 1] {
            const auto* range = std::get_if<C::TimeRange>(&condition_.value);
            if (!range) return;
            C::TimeRange next = *range;
            if (std::find(next.weekdays.begin(), next.weekdays.end(), day) != next.weekdays.end()) {
                std::erase(next.weekdays, day);
            } else {
                next.weekdays.push_back(day);
                std::sort(next.weekdays.begin(), next.weekdays.end());
            }
            if (change_) change_(ProfileCondition{next});
        });
        chips_.push_back(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    everyDay_ = new QLabel(body_);
    everyDay_->setObjectName(QStringLiteral("everyDay"));
    makeCaption(everyDay_);
    column->addWidget(everyDay_);
}

void ConditionRow::showCondition() {
    if (const auto* apps = std::get_if<C::AppFrontmost>(&condition_.value); apps && appLines_) {
        while (QLayoutItem* item = appLines_->takeAt(0)) {
            if (QLayout* line = item->layout()) {
                while (QLayoutItem* part = line->takeAt(0)) {
                    delete part->widget();
                    delete part;
                }
            }
            delete item;
        }
        for (const std::string& id : apps->bundleIDs) {
            auto* line = new QHBoxLayout();
            line->setSpacing(4);
            auto* name = new QLabel(applicationName(workspace_, id), body_);
            name->setObjectName(QStringLiteral("appName"));
            makeSecondary(name);
            line->addWidget(name);
            auto* remove = symbolButton("xmark", localized("Remove App"), body_, 9);
            remove->setObjectName(QStringLiteral("removeApp"));
            connect(remove, &QToolButton::clicked, this, [this, id] {
                const auto* current = std::get_if<C::AppFrontmost>(&condition_.value);
                if (!current) return;
                C::AppFrontmost next = *current;
                std::erase(next.bundleIDs, id);
                if (change_) change_(ProfileCondition{next});
            });
            line->addWidget(remove);
            line->addStretch(1);
            appLines_->addLayout(line);
        }
        return;
    }
    if (const auto* range = std::get_if<C::TimeRange>(&condition_.value); range && start_) {
        for (auto [picker, minute] : {std::pair{start_, range->startMinute}, std::pair{end_, range->endMinute}}) {
            if (picker->time() == timeOf(minute)) continue;
            const QSignalBlocker block(picker);
            picker->setTime(timeOf(minute));
        }
        const QColor accent = palette().color(QPalette::Highlight);
        for (int k = 0; k < 7; ++k) {
            const bool on = range->weekdays.empty() ||
                            std::find(range->weekdays.begin(), range->weekdays.end(), k + 1) != range->weekdays.end();
            QToolButton* chip = chips_[static_cast<size_t>(k)];
            chip->setProperty("tinted", on);
            chip->setStyleSheet(
                on ? QStringLiteral(
                         "QToolButton { border: 1px solid %1; border-radius: 5px; background: %2; color: %3; }")
                         .arg(accent.name(), accent.name(), palette().color(QPalette::HighlightedText).name())
                   : QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 5px; color: %1; }")
                         .arg(QColor(Qt::gray).name()));
        }
        everyDay_->setText(range->weekdays.empty() ? localized("Every day") : QString());
        return;
    }
    if (summary_) summary_->setText(capitalizedSummary(condition_));
}

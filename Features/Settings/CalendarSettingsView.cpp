#include "Features/Settings/CalendarSettingsView.h"

#include "Features/Calendar/CalendarViews.h"
#include "Features/Settings/SettingsControls.h"
#include "IslandCore/Settings/FeaturePagesSupport.h"
#include "Services/Calendar/CalendarService.h"
#include "Settings/SettingsStore.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const std::vector<std::int64_t> kLeadMinutes{1, 2, 5, 10, 15};

QLabel* dot(const std::vector<double>& rgb) {
    const auto part = [&rgb](std::size_t i) { return std::clamp(i < rgb.size() ? rgb[i] : 0.5, 0.0, 1.0); };
    const QColor colour =
        QColor::fromRgbF(static_cast<float>(part(0)), static_cast<float>(part(1)), static_cast<float>(part(2)));
    QPixmap pixmap(16, 16);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    painter.end();
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(8, 8);
    return label;
}

// The header label addSection() put above `section`.
QLabel* headerOf(QFrame* section) {
    QLayout* layout = section->parentWidget()->layout();
    const int at = layout->indexOf(section);
    return at > 0 ? qobject_cast<QLabel*>(layout->itemAt(at - 1)->widget()) : nullptr;
}

}  // namespace

CalendarSettingsView::CalendarSettingsView(SettingsStore& settings, CalendarService& service, QWidget* parent)
    : SettingsForm(parent), settings_(settings), service_(service) {
    QFrame* wing = addSection();
    // Above the first section: the prompt, drawn for the island's black panel,
    // on a black card (with its own gap below, so no gap stays when it goes).
    promptCard_ = new QFrame;
    promptCard_->setObjectName(QStringLiteral("calendarPromptCard"));
    promptCard_->setStyleSheet(
        QStringLiteral("QFrame#calendarPromptCard { background: black; border: none; border-radius: 10px; }"));
    auto* card = new QVBoxLayout(promptCard_);
    card->setContentsMargins(16, 14, 16, 14);
    promptHolder_ = new QWidget;
    auto* holder = new QVBoxLayout(promptHolder_);
    holder->setContentsMargins(0, 0, 0, 10);
    holder->addWidget(promptCard_);
    static_cast<QVBoxLayout*>(wing->parentWidget()->layout())->insertWidget(0, promptHolder_);

    activity_ = SettingsControls::toggle();
    addRow(wing, linuxText("Show upcoming events beside the notch"), activity_);
    binder().toggle(activity_, settings_.calendarActivity);
    QStringList leads;
    for (std::int64_t minutes : kLeadMinutes) leads << LabelSupport::localized("%@ min", {QString::number(minutes)});
    lead_ = SettingsControls::picker(leads);
    addRow(wing, text("Show it before the start"), lead_);
    binder().choice(lead_, settings_.calendarLeadMinutes, kLeadMinutes);

    calendars_ = addSection(text("Calendars"));
    calendarsHeader_ = headerOf(calendars_);
    finish();

    QPointer<CalendarSettingsView> self(this);
    subscriptions_.push_back(service_.access.sink([self](CalendarAccess access) {
        if (self) self->showAccess(access);
    }));
    subscriptions_.push_back(service_.calendars.sink([self](const std::vector<CalendarSource>& calendars) {
        if (self) self->showCalendars(calendars);
    }));
    binder().observe(settings_.calendarHidden, [this](const std::vector<std::string>& hidden) { showHidden(hidden); });
}

CalendarSettingsView::~CalendarSettingsView() = default;

CalendarAccessPrompt* CalendarSettingsView::prompt() const { return prompt_; }

bool CalendarSettingsView::showsCalendars() const { return !calendars_->isHidden(); }

void CalendarSettingsView::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    service_.reload();
}

void CalendarSettingsView::showAccess(CalendarAccess access) {
    // Later, not now: the access may change while the prompt's own button is being clicked.
    if (prompt_) {
        prompt_->hide();
        prompt_->deleteLater();
        prompt_ = nullptr;
    }
    promptHolder_->setVisible(access != CalendarAccess::granted);
    if (access != CalendarAccess::granted) {
        prompt_ = new CalendarAccessPrompt(service_, access == CalendarAccess::denied, promptCard_);
        promptCard_->layout()->addWidget(prompt_);
    }
}

void CalendarSettingsView::showCalendars(const std::vector<CalendarSource>& calendars) {
    for (auto& [id, toggle] : toggles_) {
        toggle->parentWidget()->hide();
        toggle->parentWidget()->deleteLater();
    }
    toggles_.clear();
    for (const CalendarSource& calendar : calendars) {
        auto* toggle = SettingsControls::toggle();
        QWidget* row = addRow(calendars_, LabelSupport::text(calendar.title), toggle);
        static_cast<QHBoxLayout*>(row->layout())->insertWidget(0, dot(calendar.color), 0, Qt::AlignVCenter);
        const std::string id = calendar.id;
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool shown) {
            settings_.calendarHidden.set(
                FeaturePagesSupport::hiddenCalendars(settings_.calendarHidden.value(), id, shown));
        });
        toggles_.emplace_back(id, toggle);
    }
    showHidden(settings_.calendarHidden.value());
    calendars_->setVisible(!calendars.empty());
    if (calendarsHeader_) calendarsHeader_->setVisible(!calendars.empty());
}

void CalendarSettingsView::showHidden(const std::vector<std::string>& hidden) {
    for (auto& [id, toggle] : toggles_) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(std::find(hidden.begin(), hidden.end(), id) == hidden.end());
    }
}

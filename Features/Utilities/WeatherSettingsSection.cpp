#include "Features/Utilities/WeatherSettingsSection.h"

#include "Features/Settings/SettingsControls.h"
#include "Features/Settings/SettingsForm.h"
#include "Platform/MainQueue.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The system's orange, for the last error.
const QColor kOrange = DesignTokens::Palette::warning;

}  // namespace

WeatherSettingsSection::WeatherSettingsSection(WeatherService& service, QWidget* parent)
    : QGroupBox(LabelSupport::localized("Weather"), parent), service_(service) {
    setObjectName(QStringLiteral("weatherSettings"));
    auto* column = new QVBoxLayout(this);

    // A switch row like every other row of the settings pages.
    enabled_ = SettingsControls::toggle();
    enabled_->setObjectName(QStringLiteral("weatherEnabled"));
    connect(enabled_, &QCheckBox::toggled, this, [](bool on) { SettingsStore::shared().weatherEnabled.set(on); });
    column->addWidget(SettingsForm::makeRow(LabelSupport::localized("Show weather (Open-Meteo)"), enabled_, this));

    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    city_ = new QLabel;
    city_->setObjectName(QStringLiteral("weatherCity"));
    city_->setForegroundRole(QPalette::PlaceholderText);
    details->addWidget(SettingsForm::makeRow(LabelSupport::localized("City"), city_, details_));

    query_ = new QLineEdit(details_);
    query_->setPlaceholderText(LabelSupport::localized("Search for a city"));
    query_->setClearButtonEnabled(true);
    connect(query_, &QLineEdit::textChanged, this,
            [this](const QString& text) { service_.search(text.toStdString()); });
    details->addWidget(query_);

    auto* resultsBox = new QWidget(details_);
    results_ = new QVBoxLayout(resultsBox);
    results_->setContentsMargins(0, 0, 0, 0);
    results_->setSpacing(2);
    details->addWidget(resultsBox);

    error_ = new QLabel(details_);
    error_->setObjectName(QStringLiteral("weatherError"));
    error_->setWordWrap(true);
    QFont small = error_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    error_->setFont(small);
    LabelSupport::setTextColor(error_, kOrange);
    details->addWidget(error_);

    auto* note =
        new QLabel(LabelSupport::localized("The city's coordinates are sent to open-meteo.com every 30 minutes. "
                                           "No account or key, no precise location."),
                   details_);
    // A caption like the other settings rows' captions.
    note->setWordWrap(true);
    note->setFont(SettingsForm::captionFont(note->font()));
    LabelSupport::setTextColor(note, SettingsForm::secondaryColor(note->palette()));
    details->addWidget(note);
    column->addWidget(details_);

    // Settings and service announce a value before they store it: read them once the main queue delivers.
    QPointer<WeatherSettingsSection> self(this);
    const auto refreshSoon = [self](const auto&) {
        if (self) self->refresh();
    };
    MainQueue& queue = MainQueue::shared();
    SettingsStore& settings = SettingsStore::shared();
    subscriptions_.push_back(settings.weatherEnabled.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(settings.weatherLocation.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(service_.searchResults.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(service_.lastError.publisher().receiveOn(queue).sink(refreshSoon));
    refresh();
}

WeatherSettingsSection::~WeatherSettingsSection() = default;

std::vector<QPushButton*> WeatherSettingsSection::results() const {
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < results_->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(results_->itemAt(i)->widget())) buttons.push_back(button);
    return buttons;
}

void WeatherSettingsSection::refresh() {
    const SettingsStore& settings = SettingsStore::shared();
    const WeatherService& service = service_;
    const bool on = settings.weatherEnabled.value();
    {
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(on);
    }
    details_->setVisible(on);

    const std::optional<WeatherLocation>& place = settings.weatherLocation.value();
    city_->setText(place ? LabelSupport::text(place->name) : LabelSupport::localized("None"));

    // Later, not now: this may run while a result's button is being clicked.
    while (QLayoutItem* item = results_->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const WeatherLocation& found : service.searchResults.value()) {
        auto* button = new QPushButton(LabelSupport::text(found.name), this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; border: none; }"));
        QPointer<WeatherSettingsSection> self(this);
        connect(button, &QPushButton::clicked, this, [self, found] {
            if (!self) return;
            self->service_.choose(found);
            // Emptying the field searches for nothing, which clears the list.
            self->query_->clear();
        });
        results_->addWidget(button);
        button->show();
    }

    const std::optional<std::string>& error = service.lastError.value();
    error_->setText(error ? LabelSupport::text(*error) : QString());
    error_->setVisible(error.has_value());
}

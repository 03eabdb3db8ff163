#include "Features/Utilities/WeatherBadge.h"

#include "IslandCore/Utilities/WeatherSupport.h"
#include "Platform/MainQueue.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

WeatherBadge::WeatherBadge(WeatherService& service, bool detailed, QWidget* parent)
    : QWidget(parent), service_(service), detailed_(detailed) {
    setObjectName(QStringLiteral("weatherBadge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QFont caption = DesignTokens::Typography::caption();
    symbol_ = new SymbolView("sun.max.fill", caption.pixelSize(), symbolColor("sun.max.fill"), this);
    temperature_ = LabelSupport::makeLabel(caption, DesignTokens::Palette::secondaryText, this);
    temperature_->setObjectName(QStringLiteral("weatherTemperature"));
    condition_ = LabelSupport::makeLabel(caption, DesignTokens::Palette::tertiaryText, this);
    condition_->setObjectName(QStringLiteral("weatherCondition"));
    range_ = LabelSupport::makeLabel(caption, DesignTokens::Palette::tertiaryText, this);
    range_->setObjectName(QStringLiteral("weatherRange"));
    for (QWidget* item : std::initializer_list<QWidget*>{symbol_, temperature_, condition_, range_})
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The service announces a value before it stores it: read it once the main queue delivers.
    QPointer<WeatherBadge> self(this);
    const auto refreshSoon = [self](const auto&) {
        if (self) self->refresh();
    };
    MainQueue& queue = MainQueue::shared();
    subscriptions_.push_back(service_.snapshot.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(SettingsStore::shared().weatherLocation.publisher().receiveOn(queue).sink(refreshSoon));
    refresh();
}

WeatherBadge::~WeatherBadge() = default;

void WeatherBadge::refresh() {
    const std::optional<WeatherSnapshot>& snapshot = service_.snapshot.value();
    if (!snapshot) {
        setVisible(false);
        return;
    }
    const WeatherSupport::Description description = WeatherSupport::describe(snapshot->code, snapshot->isDay);
    symbol_->setName(description.symbol);
    symbol_->setColor(symbolColor(description.symbol));
    temperature_->setText(LabelSupport::text(WeatherSupport::degrees(snapshot->temperature)));
    condition_->setText(LabelSupport::localized(description.text));
    condition_->setVisible(detailed_);
    const bool hasRange = snapshot->high && snapshot->low;
    if (hasRange) {
        range_->setText(
            LabelSupport::localized("H %@ L %@", {LabelSupport::text(WeatherSupport::degrees(*snapshot->high)),
                                                  LabelSupport::text(WeatherSupport::degrees(*snapshot->low))}));
    }
    range_->setVisible(detailed_ && hasRange);
    const std::optional<WeatherLocation>& place = SettingsStore::shared().weatherLocation.value();
    setToolTip(place ? LabelSupport::text(place->name) : QString());
    setVisible(true);
}

QColor WeatherBadge::symbolColor(const std::string& symbol) {
    namespace Weather = DesignTokens::Palette::Weather;
    if (symbol == "sun.max.fill") return Weather::sun;
    if (symbol == "moon.fill" || symbol == "moon.stars.fill") return Weather::moon;
    if (symbol.find("rain") != std::string::npos || symbol.find("drizzle") != std::string::npos) return Weather::rain;
    if (symbol.find("bolt") != std::string::npos) return Weather::storm;
    if (symbol.find("snow") != std::string::npos) return Weather::snow;
    return Weather::cloud;
}

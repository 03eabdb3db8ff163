#include "Features/Settings/AppearanceSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "IslandCore/Settings/TrimColorChoice.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

constexpr std::array<IslandTrimStyle, 5> kStyles{IslandTrimStyle::none, IslandTrimStyle::blossom,
                                                 IslandTrimStyle::leaves, IslandTrimStyle::sparkles,
                                                 IslandTrimStyle::neon};

QIcon swatchIcon(const QColor& colour) { return SymbolTable::icon("circle.fill", 11, colour); }

}  // namespace

QString AppearanceSettingsView::name(TrimColor colour) {
    switch (colour) {
    case TrimColor::standard: return text("Style's own");
    case TrimColor::accent: return text("Accent");
    case TrimColor::artwork: return text("Album artwork");
    case TrimColor::pink: return text("Pink");
    case TrimColor::red: return text("Red");
    case TrimColor::orange: return text("Orange");
    case TrimColor::gold: return text("Gold");
    case TrimColor::green: return text("Green");
    case TrimColor::teal: return text("Teal");
    case TrimColor::blue: return text("Blue");
    case TrimColor::purple: return text("Purple");
    case TrimColor::white: return text("White");
    }
    return QString();
}

QColor AppearanceSettingsView::swatch(TrimColor colour, const std::optional<QColor>& artwork) {
    if (auto fixed = hsb(colour))
        return QColor::fromHsvF(static_cast<float>(fixed->h()), static_cast<float>(fixed->s()),
                                static_cast<float>(fixed->b()), 1.0f);
    switch (colour) {
    case TrimColor::artwork: return artwork.value_or(DesignTokens::Palette::accent);
    case TrimColor::accent: return DesignTokens::Palette::accent;
    default: return DesignTokens::Palette::trim;
    }
}

AppearanceSettingsView::AppearanceSettingsView(SettingsStore& settings,
                                               std::function<std::optional<QColor>()> artworkColour,
                                               std::function<bool()> reduceMotion, QWidget* parent)
    : SettingsForm(parent),
      trim_(SettingsControls::picker(
          {text("None"), text("Blossoms"), text("Leaves"), text("Sparkles"), text("Neon edge")})),
      colour_(SettingsControls::picker({})) {
    QFrame* section = addSection();
    addRow(section, text("Island trim"), trim_);
    binder().choice(trim_, settings.islandTrim, std::vector<IslandTrimStyle>(kStyles.begin(), kStyles.end()));

    const std::optional<QColor> artwork = artworkColour ? artworkColour() : std::nullopt;
    const auto colours = kTrimColorNames.allCases();
    for (TrimColor colour : colours) colour_->addItem(swatchIcon(swatch(colour, artwork)), name(colour));
    colourRow_ = addRow(section, text("Colour"), colour_);

    // The colour shown belongs to the style shown; both settings announce
    // their new value before storing it, so each update takes the new one.
    auto show = [this](IslandTrimStyle style, const TrimColorChoice::Choices& choices) {
        colourRow_->setVisible(style != IslandTrimStyle::none);
        const QSignalBlocker quiet(colour_);
        colour_->setCurrentIndex(static_cast<int>(TrimColorChoice::colour(choices, style)));
    };
    binder().observe(settings.islandTrim,
                     [&settings, show](IslandTrimStyle style) { show(style, settings.islandTrimColors.value()); });
    binder().observe(settings.islandTrimColors, [&settings, show](const TrimColorChoice::Choices& choices) {
        show(settings.islandTrim.value(), choices);
    });
    connect(colour_, &QComboBox::activated, this, [&settings, colours](int index) {
        if (index < 0 || index >= static_cast<int>(colours.size())) return;
        settings.islandTrimColors.set(TrimColorChoice::choosing(
            settings.islandTrimColors.value(), settings.islandTrim.value(), colours[static_cast<std::size_t>(index)]));
    });

    addCaption(section,
               text("Grows on the island's edges when it opens: small sprigs when you hover, a garland when you "
                    "click. Each style keeps its own colour."));
    addRow(section, text("Theme"), new QLabel(text("Dark glass")));
    reduceMotion_ = new QLabel(reduceMotion && reduceMotion() ? text("On (system)") : text("Off (system)"));
    addRow(section, text("Reduce Motion"), reduceMotion_);
    finish();
}

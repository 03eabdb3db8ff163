#pragma once

// The Appearance page: the rim trim's style and, for each style, its own
// colour (a swatch beside each name), and two facts shown as they are: the
// theme and whether the desktop asks for reduced motion (read when the page
// is built).

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Island/TrimColor.h"

#include <QColor>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class SettingsStore;

class AppearanceSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    // `artworkColour` is the now-playing glow colour when music is known;
    // `reduceMotion` asks the desktop.
    AppearanceSettingsView(SettingsStore& settings, std::function<std::optional<QColor>()> artworkColour,
                           std::function<bool()> reduceMotion, QWidget* parent = nullptr);

    static QString name(TrimColor colour);
    static QColor swatch(TrimColor colour, const std::optional<QColor>& artwork);

    QComboBox* trimPicker() const { return trim_; }
    QComboBox* colourPicker() const { return colour_; }
    QWidget* colourRow() const { return colourRow_; }
    QLabel* reduceMotionText() const { return reduceMotion_; }

private:
    QComboBox* trim_;
    QComboBox* colour_;
    QWidget* colourRow_ = nullptr;
    QLabel* reduceMotion_ = nullptr;
};

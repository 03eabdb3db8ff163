#pragma once

// Small makers for the controls of the settings pages, so every page looks
// the same: switches, pop-up pickers, sliders with a value text.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QSlider;
class QWidget;

namespace SettingsControls {

// A switch without a text of its own (the row's label names it).
QCheckBox* toggle();
QComboBox* picker(const QStringList& choices);
QSlider* slider();
// A value text in monospaced digits, right-aligned in a frame `width` points wide.
QLabel* valueText(int width);
// A slider followed by its value text, in one widget.
QWidget* sliderWithText(QSlider* slider, QLabel* text);

// The question before something that cannot be undone, opened over `parent`
// (window-modal, deleted when closed): Cancel is the default button, so Return
// and Escape both cancel; only the destructive button, titled `action` and
// named `actionName`, runs `confirmed`.
QMessageBox* confirmation(QWidget* parent, const QString& question, const QString& action, const QString& actionName,
                          std::function<void()> confirmed);

}  // namespace SettingsControls

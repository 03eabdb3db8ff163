#include "Features/Settings/SettingsControls.h"


#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace SettingsControls {

QCheckBox* toggle() {
    auto* box = new QCheckBox;
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QComboBox* picker(const QStringList& choices) {
    auto* box = new QComboBox;
    box->addItems(choices);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QSlider* slider() {
    auto* control = new QSlider(Qt::Horizontal);
    control->setMinimumWidth(200);
    control->setTickPosition(QSlider::NoTicks);
    return control;
}

QLabel* valueText(int width) {
    auto* label = new QLabel;
    QFont font = label->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    label->setFont(font);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QWidget* sliderWithText(QSlider* slider, QLabel* text) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    slider->setParent(box);
    text->setParent(box);
    layout->addWidget(slider, 1);
    layout->addWidget(text);
    return box;
}

}  // namespace SettingsControls

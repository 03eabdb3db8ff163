#include "Features/Settings/SettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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

QMessageBox* confirmation(QWidget* parent, const QString& question, const QString& action, const QString& actionName,
                          std::function<void()> confirmed) {
    auto* dialog = new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::Cancel, parent);
    QPushButton* destructive = dialog->addButton(action, QMessageBox::DestructiveRole);
    destructive->setObjectName(actionName);
    // A destructive button must never answer Return.
    destructive->setAutoDefault(false);
    dialog->setDefaultButton(QMessageBox::Cancel);
    dialog->setEscapeButton(QMessageBox::Cancel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(destructive, &QPushButton::clicked, dialog, std::move(confirmed));
    dialog->open();
    return dialog;
}

}  // namespace SettingsControls

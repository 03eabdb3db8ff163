#include "Features/Settings/SettingsStepper.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

SettingsStepper::SettingsStepper(int minimum, int maximum, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      value_(minimum),
      down_(new QToolButton(this)),
      up_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {down_, up_}) {
        button->setFixedSize(26, 22);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
    }
    down_->setText(QStringLiteral("\u2212"));
    up_->setText(QStringLiteral("+"));
    down_->setAccessibleName(tr("Decrement"));
    up_->setAccessibleName(tr("Increment"));
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    setValue(minimum_);
}

void SettingsStepper::setValue(int value) {
    value_ = std::clamp(value, minimum_, maximum_);
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

void SettingsStepper::step(int by) {
    const int next = std::clamp(value_ + by, minimum_, maximum_);
    if (next == value_) return;
    setValue(next);
    emit stepped(next);
}

#include "Features/Settings/SettingsSegments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SettingsSegments::SettingsSegments(const QStringList& items, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QPushButton(items[i], this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) { emit activated(index); });
}

int SettingsSegments::currentIndex() const { return group_->checkedId(); }

void SettingsSegments::setCurrentIndex(int index) {
    QAbstractButton* chosen = group_->button(index);
    if (chosen) {
        chosen->setChecked(true);
        return;
    }
    // No segment: an exclusive group keeps one checked, so lift it briefly.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
    group_->setExclusive(true);
}

QAbstractButton* SettingsSegments::button(int index) const { return group_->button(index); }

int SettingsSegments::count() const { return static_cast<int>(group_->buttons().size()); }

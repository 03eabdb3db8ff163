#include "UI/Components/HoverButton.h"

#include <QEvent>

HoverButton::HoverButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

bool HoverButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        hovering_ = true;
        update();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hovering_ = false;
        update();
        break;
    default: break;
    }
    return QAbstractButton::event(event);
}

#pragma once

// A button its subclass draws, which knows whether the pointer is over it (and
// redraws when that changes), never takes the keyboard focus, and runs its
// action when clicked.

#include <QAbstractButton>

#include <functional>

class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit HoverButton(std::function<void()> action, QWidget* parent = nullptr);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool isHovering() const { return hovering_; }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> action_;
    bool hovering_ = false;
};

#pragma once

// A small text button: the title in the caption font and primary text
// colour, padded 8 points left and right and 3 above and below, on a capsule
// filled with the control colour (the hover colour under the pointer). A
// click runs its action. It never takes the keyboard focus.

#include "UI/Components/HoverButton.h"

#include <functional>

class ToolbarTextButton : public HoverButton {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 3;

    ToolbarTextButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

// A small capsule text button: the title in the caption font, padded 8 points
// left and right and 3 above and below, on a capsule that brightens while the
// pointer is over it.

#include "UI/Components/HoverButton.h"

class ToolbarTextButton : public HoverButton {
    Q_OBJECT

public:
    ToolbarTextButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

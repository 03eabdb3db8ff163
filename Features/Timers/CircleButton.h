#pragma once

// The round symbol button of the timer section: a symbol centred on a filled
// circle, 38 points with an accent circle and a black symbol when prominent,
// 30 points with a control-coloured circle otherwise. Pressable; a disabled
// one is drawn at 40 % opacity. The label is its tooltip and accessible name.

#include "UI/Components/PressableButton.h"

#include <string>

class CircleButton : public PressableButton {
    Q_OBJECT

public:
    CircleButton(std::string systemImage, const QString& label, bool prominent, std::function<void()> action,
                 QWidget* parent = nullptr);

    const std::string& systemImage() const { return systemImage_; }
    QString label() const { return toolTip(); }
    bool isProminent() const { return prominent_; }
    // Changes symbol and label together (a Start button turning into Pause).
    void setSymbol(std::string systemImage, const QString& label);

    double disabledOpacity() const override { return 0.4; }
    QSize sizeHint() const override { return {diameter(), diameter()}; }
    int diameter() const { return prominent_ ? 38 : 30; }

protected:
    void paintContent(QPainter& painter) override;

private:
    std::string systemImage_;
    bool prominent_;
};

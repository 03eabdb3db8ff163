#pragma once

// A round toggle of the music controls (shuffle, repeat, lyrics): the symbol
// in the accent colour on a highlighted circle while active, in the secondary
// text colour on nothing otherwise; 26 points; a disabled one is drawn at
// 40 % and ignores clicks. The label is its tooltip and accessible name.

#include "UI/Components/HoverButton.h"

#include <string>

class ModeButton : public HoverButton {
    Q_OBJECT

public:
    static constexpr int diameter = 26;
    static constexpr double disabledOpacity = 0.4;

    ModeButton(std::string systemImage, const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    void set(std::string systemImage, bool active);
    const std::string& systemImage() const { return systemImage_; }
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemImage_;
    bool active_ = false;
};

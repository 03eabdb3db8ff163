#pragma once

// The header's profile button: the active profile's symbol (size 9, bold) on
// a small capsule, in the accent colour while a profile other than the
// default is active. Its tooltip names the profile.

#include "UI/Components/HoverButton.h"

#include <functional>
#include <optional>
#include <string>

class ProfileGlyph : public HoverButton {
    Q_OBJECT

public:
    static constexpr double symbolSize = 9;

    ProfileGlyph(std::function<void()> action, QWidget* parent = nullptr);

    void set(const std::string& symbol, const std::optional<std::string>& profileName, bool highlighted);
    const std::string& symbol() const { return symbol_; }
    bool isHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool highlighted_ = false;
};

#pragma once

// The colour of a wing's symbol, text or ring: one of the island's palette
// colours (the views map it to their design tokens), or a colour of the
// poster's own given as sRGB components.
//
//   WingTint::accent()
//   WingTint::rgb(1.0, 0.58, 0.0)       // an orange of the poster's own
struct WingTint {
    enum class Role { primaryText, secondaryText, accent, custom };

    Role role = Role::primaryText;
    // sRGB components from 0 to 1; read for `custom` only.
    double red = 1;
    double green = 1;
    double blue = 1;
    double alpha = 1;

    static constexpr WingTint primaryText() { return {}; }
    static constexpr WingTint secondaryText() { return {Role::secondaryText}; }
    static constexpr WingTint accent() { return {Role::accent}; }
    static constexpr WingTint rgb(double r, double g, double b, double a = 1) { return {Role::custom, r, g, b, a}; }

    // The desktop's signal colours of alerts and completions.
    static constexpr WingTint systemRed() { return rgb(1.0, 0.231, 0.188); }
    static constexpr WingTint systemOrange() { return rgb(1.0, 0.584, 0.0); }
    static constexpr WingTint systemGreen() { return rgb(0.204, 0.780, 0.349); }

    friend constexpr bool operator==(const WingTint&, const WingTint&) = default;
};

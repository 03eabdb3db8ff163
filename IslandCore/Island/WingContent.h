#pragma once

// What one wing beside the notch shows, described without any toolkit: the
// island's views turn it into the standard wing views.
//
//   icon   a symbol, centred
//   text   a short text, centred; it scrolls and fades at both ends when it
//          is wider than the wing
//   ring   a progress ring (a faint track, the completed arc from the top,
//          clockwise) with an optional symbol inside; no progress draws the
//          track only
//   custom a view of a feature's own (album artwork, equalizer bars, …),
//          drawn by the renderer its views registered under `kind`;
//          `argument` is passed to it unchanged
//   empty  nothing
//
//   WingContent::text("12:04", WingTint::accent())
//   WingContent::ring(0.25, WingTint::primaryText(), "timer")

#include "IslandCore/Island/WingTint.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

struct WingContent {
    struct Icon {
        std::string systemImage;
        WingTint tint;

        friend bool operator==(const Icon&, const Icon&) = default;
    };
    struct Text {
        std::string text;
        WingTint tint;

        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Ring {
        // The completed fraction, 0 to 1; none draws the track only.
        std::optional<double> progress;
        WingTint tint;
        std::optional<std::string> systemImage;

        friend bool operator==(const Ring&, const Ring&) = default;
    };
    struct Custom {
        std::string kind;
        std::string argument;

        friend bool operator==(const Custom&, const Custom&) = default;
    };

    std::variant<std::monostate, Icon, Text, Ring, Custom> value;

    static WingContent empty() { return {}; }
    static WingContent icon(std::string systemImage, WingTint tint = {}) {
        return {Icon{std::move(systemImage), tint}};
    }
    static WingContent text(std::string text, WingTint tint = {}) { return {Text{std::move(text), tint}}; }
    static WingContent ring(std::optional<double> progress, WingTint tint = {},
                            std::optional<std::string> systemImage = std::nullopt) {
        return {Ring{progress, tint, std::move(systemImage)}};
    }
    static WingContent custom(std::string kind, std::string argument = {}) {
        return {Custom{std::move(kind), std::move(argument)}};
    }

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value); }

    friend bool operator==(const WingContent&, const WingContent&) = default;
};

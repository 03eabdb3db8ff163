#pragma once

// What an alert wing of icon and text shows, as the utilities' tests compare it.

#include "Services/Island/LiveActivityCenter.h"

#include <cstdint>
#include <optional>
#include <string>

struct ShownWing {
    std::string symbol;
    std::string text;
    WingTint tint;  // the text's
    int64_t priority = 0;
    double dismissAfter = 0;  // seconds from `now`; -1 for none

    friend bool operator==(const ShownWing&, const ShownWing&) = default;

    static std::optional<ShownWing> of(const LiveActivityCenter& center, const std::string& id, Date now) {
        auto activity = center.activity(id);
        if (!activity) return std::nullopt;
        ShownWing shown;
        const auto leading = activity->leadingContent();
        const auto trailing = activity->trailingContent();
        if (const auto* icon = std::get_if<WingContent::Icon>(&leading.value)) shown.symbol = icon->systemImage;
        if (const auto* text = std::get_if<WingContent::Text>(&trailing.value)) {
            shown.text = text->text;
            shown.tint = text->tint;
        }
        for (const auto& entry : center.queue().entries())
            if (entry.id == id) {
                shown.priority = entry.priority;
                shown.dismissAfter = entry.expiresAt ? entry.expiresAt->secondsSince(now) : -1;
            }
        return shown;
    }
};

#pragma once

// A copy of one element of an accessibility-style tree as plain values: the
// form notification banners are read in. On Linux each notification call
// on the session bus becomes one such banner (NotificationSupport::bannerNode).

#include <optional>
#include <string>
#include <vector>

struct AXNode {
    std::string role = "?";
    std::optional<std::string> subrole;
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> value;
    std::vector<std::string> actions;
    std::vector<AXNode> children;

    friend bool operator==(const AXNode&, const AXNode&) = default;
};

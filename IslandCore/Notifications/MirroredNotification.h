#pragma once

// One notification banner as the mirror read it.

#include <optional>
#include <string>
#include <vector>

struct MirroredNotification {
    // app, title, subtitle and body joined with U+001F (a missing part is
    // empty): the identity of the content, used to drop repeats.
    std::string id;
    std::optional<std::string> app;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> body;
    // Child indices from the scanned root to the banner.
    std::vector<int> path;

    friend bool operator==(const MirroredNotification&, const MirroredNotification&) = default;
};

#pragma once

// One pinned item of the quick section: a file item (an application's
// desktop entry, a folder or a document, found again by its bookmark or its
// path) or a link item (a web address). Stored in quick.json.

#include "IslandCore/Foundation/UUID.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct QuickItem {
    enum class Kind { file, link };

    UUID id;
    Kind kind = Kind::file;
    std::string title;
    std::optional<std::vector<std::uint8_t>> bookmark;  // file items, when one could be made
    std::optional<std::string> path;  // file items: the path when pinned
    std::optional<std::string> url;  // link items: the absolute address

    friend bool operator==(const QuickItem&, const QuickItem&) = default;

    // "id", "kind", "title", and "bookmark" (Base64), "path", "url" when set.
    nlohmann::json toJson() const;
    // None when "id", "kind" or "title" is missing or wrong, or an optional
    // field has the wrong type (null counts as absent).
    static std::optional<QuickItem> fromJson(const nlohmann::json& json);
    // The whole list, or none when any element does not decode.
    static std::optional<std::vector<QuickItem>> listFromJson(const nlohmann::json& json);
};

const char* toString(QuickItem::Kind kind);
std::optional<QuickItem::Kind> quickItemKindFromString(std::string_view text);

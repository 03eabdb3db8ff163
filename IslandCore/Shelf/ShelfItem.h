#pragma once

// The one value the shelf keeps: a file, an image, a piece of text, a web
// link, or a batch grouping several of these that arrived together.
//
// Batch children are complete items that live inside their batch; only
// top-level items are selected, expired, removed or checked for missing
// files. `leaves` and `filePaths` are what opening, dragging, copying,
// actions and owned-file deletion work on.
//
// JSON form (shelf.json holds an array of these, front of the shelf first):
//   {"id":"<UUID upper-case>","kind":"file|text|link|image|batch",
//    "addedAt":<seconds since 1970>,"title":"…","text":"…","bookmark":"<Base64>",
//    "path":"…","ownedCopy":false,"children":[…]}
// "text", "bookmark", "path" and "children" are left out when absent and may
// be missing or null when read; unknown keys are ignored.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShelfItem {
    enum class Kind { file, text, link, image, batch };

    UUID id;
    Kind kind = Kind::file;
    Date addedAt;
    std::string title;
    std::optional<std::string> text;  // text items: the text; link items: the URL
    std::optional<std::vector<std::uint8_t>> bookmark;  // file and image items
    std::optional<std::string> path;  // file and image items
    bool ownedCopy = false;  // the file lives in the shelf's folder and is ours
    std::optional<std::vector<ShelfItem>> children;  // batches only

    // A batch: the leaves of its children in order; anything else: itself.
    std::vector<ShelfItem> leaves() const;
    // The paths of the file and image leaves that have one, in leaf order.
    std::vector<std::string> filePaths() const;

    // Keys in the order above.
    nlohmann::ordered_json toJson() const;
    // No value when a required key is missing, a value has the wrong type,
    // the kind is unknown, the id is not a UUID or the bookmark not Base64,
    // here or in any child.
    static std::optional<ShelfItem> fromJson(const nlohmann::json& json);

    static nlohmann::ordered_json listToJson(const std::vector<ShelfItem>& items);
    // A JSON array of items; any bad item fails the whole list.
    static std::optional<std::vector<ShelfItem>> listFromJson(const nlohmann::json& json);

    friend bool operator==(const ShelfItem&, const ShelfItem&) = default;
};

inline constexpr EnumNames<ShelfItem::Kind, 5> kShelfItemKindNames{{{{ShelfItem::Kind::file, "file"},
                                                                     {ShelfItem::Kind::text, "text"},
                                                                     {ShelfItem::Kind::link, "link"},
                                                                     {ShelfItem::Kind::image, "image"},
                                                                     {ShelfItem::Kind::batch, "batch"}}}};

constexpr std::string_view toString(ShelfItem::Kind value) { return kShelfItemKindNames.toString(value); }

#pragma once

// A catalogue without actions: the shelf offers and suggests nothing and
// every leaf is of kind `other`. It stands in until the real action table
// is given to the shelf.

#include "Services/Shelf/ShelfActionCatalog.h"

class EmptyShelfActionCatalog final : public ShelfActionCatalog {
public:
    std::vector<ShelfAction> all() const override { return {}; }
    std::optional<ShelfAction> recipeAction(std::string_view) const override { return std::nullopt; }
    std::vector<std::string> suggestionCandidates(ShelfFileKind) const override { return {}; }
    ShelfFileKind kind(const std::string&, bool) const override { return ShelfFileKind::other; }
    std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>&) const override { return std::nullopt; }
    std::vector<std::string> suggestions(const std::vector<std::string>&, ShelfFileKind,
                                         const std::map<std::string, std::int64_t>&, std::int64_t) const override {
        return {};
    }
};

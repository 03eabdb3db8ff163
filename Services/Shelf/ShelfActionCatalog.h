#pragma once

// What the shelf store needs of the file actions: the fixed table, the
// actions made from user recipes, the suggestion candidates of a kind, and
// the rules that give a leaf its kind and rank the candidates. The shelf
// store decides applicability, counts uses and runs jobs itself. Main
// thread only (the actions' `run` functions are called on worker threads).

#include "Services/Shelf/ShelfAction.h"

#include "IslandCore/Shelf/ShelfFileKind.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ShelfActionCatalog {
public:
    virtual ~ShelfActionCatalog() = default;

    // The table of actions in menu order.
    virtual std::vector<ShelfAction> all() const = 0;
    // The action of the stored recipe with this id (without the "recipe."
    // prefix), made now from the recipe as it is stored; none when no stored
    // recipe has the id.
    virtual std::optional<ShelfAction> recipeAction(std::string_view recipeID) const = 0;
    // The ordered candidate action ids for suggestions on a kind.
    virtual std::vector<std::string> suggestionCandidates(ShelfFileKind kind) const = 0;

    // The kind of a file leaf at `path`; `isDirectory` tells whether a folder is there.
    virtual ShelfFileKind kind(const std::string& path, bool isDirectory) const = 0;
    // The one kind all of `kinds` share; none for an empty or mixed list.
    virtual std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>& kinds) const = 0;
    // The first `limit` candidates ranked by the use counts of `kind`
    // (key "<kind>:<id>"), higher counts first, ties in candidate order.
    virtual std::vector<std::string> suggestions(const std::vector<std::string>& candidates, ShelfFileKind kind,
                                                 const std::map<std::string, std::int64_t>& usage,
                                                 std::int64_t limit) const = 0;
};

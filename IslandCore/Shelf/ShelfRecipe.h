#pragma once

// A user recipe: an ordered list of image steps applied to a shelf item.

#include "IslandCore/Shelf/ShelfFileKind.h"
#include "IslandCore/Shelf/ShelfRecipeStep.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ShelfRecipe {
    std::string id;
    std::string name;
    std::vector<ShelfRecipeStep> steps;

    // The two built-in recipes, "builtin.web" and "builtin.share".
    static const std::vector<ShelfRecipe>& defaults();

    // The step summaries joined by " → "; "" without steps.
    std::string summary() const;
    // Recipes work on images only: true for the set {image} when the recipe
    // has steps, false for anything else.
    bool applies(const std::set<ShelfFileKind>& kinds) const;
    // The extension of the last convert step's format; without one the
    // source's extension, unchanged.
    std::string outputExtension(std::string_view sourceExtension) const;

    // {"id":..,"name":..,"steps":[...]}
    nlohmann::json toJson() const;
    // All three members are required; any bad step fails the recipe.
    static std::optional<ShelfRecipe> fromJson(const nlohmann::json& json);

    // A JSON array of recipes; any bad recipe fails the whole list.
    static nlohmann::json listToJson(const std::vector<ShelfRecipe>& recipes);
    static std::optional<std::vector<ShelfRecipe>> listFromJson(const nlohmann::json& json);

    friend bool operator==(const ShelfRecipe&, const ShelfRecipe&) = default;
};

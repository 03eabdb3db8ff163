#include "IslandCore/Shelf/ShelfRecipe.h"

#include "IslandCore/Foundation/JsonReadSupport.h"
#include "IslandCore/Shelf/ShelfActionSupport.h"

#include <nlohmann/json.hpp>

const std::vector<ShelfRecipe>& ShelfRecipe::defaults() {
    static const std::vector<ShelfRecipe> builtIns{
        {"builtin.web",
         "Web image",
         {ShelfRecipeStep::resize(1600), ShelfRecipeStep::convert("jpeg", 0.8), ShelfRecipeStep::stripMetadata()}},
        {"builtin.share",
         "Small for sharing",
         {ShelfRecipeStep::resize(1080), ShelfRecipeStep::convert("heic", 0.7), ShelfRecipeStep::stripMetadata()}},
    };
    return builtIns;
}

std::string ShelfRecipe::summary() const {
    std::string text;
    for (const auto& step : steps) {
        if (!text.empty()) text += " \u2192 ";
        text += step.summary();
    }
    return text;
}

bool ShelfRecipe::applies(const std::set<ShelfFileKind>& kinds) const {
    return !steps.empty() && kinds == std::set<ShelfFileKind>{ShelfFileKind::image};
}

std::string ShelfRecipe::outputExtension(std::string_view sourceExtension) const {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (const auto* convert = std::get_if<ShelfRecipeStep::Convert>(&step->value))
            return ShelfActionSupport::fileExtension(convert->format);
    return std::string(sourceExtension);
}

nlohmann::json ShelfRecipe::toJson() const {
    nlohmann::json stepList = nlohmann::json::array();
    for (const auto& step : steps) stepList.push_back(step.toJson());
    return nlohmann::json{{"id", id}, {"name", name}, {"steps", std::move(stepList)}};
}

std::optional<ShelfRecipe> ShelfRecipe::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* rawId = member(json, "id");
    const auto* rawName = member(json, "name");
    const auto* rawSteps = member(json, "steps");
    if (!rawId || !rawName || !rawSteps || !rawSteps->is_array()) return std::nullopt;
    auto id = string(*rawId);
    auto name = string(*rawName);
    if (!id || !name) return std::nullopt;
    ShelfRecipe recipe{std::move(*id), std::move(*name), {}};
    for (const auto& rawStep : *rawSteps) {
        auto step = ShelfRecipeStep::fromJson(rawStep);
        if (!step) return std::nullopt;
        recipe.steps.push_back(std::move(*step));
    }
    return recipe;
}

nlohmann::json ShelfRecipe::listToJson(const std::vector<ShelfRecipe>& recipes) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& recipe : recipes) out.push_back(recipe.toJson());
    return out;
}

std::optional<std::vector<ShelfRecipe>> ShelfRecipe::listFromJson(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<ShelfRecipe> out;
    out.reserve(json.size());
    for (const auto& raw : json) {
        auto recipe = fromJson(raw);
        if (!recipe) return std::nullopt;
        out.push_back(std::move(*recipe));
    }
    return out;
}

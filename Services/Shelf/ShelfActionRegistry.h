#pragma once

// The catalogue of the shelf's file actions:
// - all(): the fixed table of 27 actions in menu order, built once (titles
//   looked up then), each bound to the recipe runner, an engine, or one of
//   three small runs of its own ("link.clean", "text.plain", "zip");
// - recipeAction(): the action of one stored recipe, made at each call from
//   the recipe as it is stored then;
// - suggestionCandidates(): the candidate ids of each file kind;
// - the rules that give a file its kind (through the desktop's type
//   database) and rank the candidates.
// Main thread only; the actions' runs are called on worker threads.

#include "Services/Shelf/ShelfActionCatalog.h"
#include "Services/Shelf/ShelfEngine.h"

#include "Platform/FileTypes.h"

#include <mutex>

class SettingsStore;

class ShelfActionRegistry final : public ShelfActionCatalog {
public:
    ShelfActionRegistry(ShelfEngine& engine, SettingsStore& settings, FileTypes& fileTypes);

    std::vector<ShelfAction> all() const override;
    std::optional<ShelfAction> recipeAction(std::string_view recipeID) const override;
    std::vector<std::string> suggestionCandidates(ShelfFileKind kind) const override;
    ShelfFileKind kind(const std::string& path, bool isDirectory) const override;
    std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>& kinds) const override;
    std::vector<std::string> suggestions(const std::vector<std::string>& candidates, ShelfFileKind kind,
                                         const std::map<std::string, std::int64_t>& usage,
                                         std::int64_t limit) const override;

    // The kind of a file by its extension, as the desktop's type database knows it.
    static ShelfFileKind kind(const FileTypes& types, const std::string& path, bool isDirectory);

private:
    std::vector<ShelfAction> makeTable() const;

    ShelfEngine& engine_;
    SettingsStore& settings_;
    FileTypes& fileTypes_;
    mutable std::once_flag built_;
    mutable std::vector<ShelfAction> table_;
};

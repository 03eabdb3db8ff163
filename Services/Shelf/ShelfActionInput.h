#pragma once

// What a shelf action works on, built by the shelf from the selected items
// when it starts the job: the existing files and folders of the selection
// (in selection order), the texts of its text items, the URLs of its link
// items, the job's progress (total 0 at first), and an extra argument that
// only the rename action uses (its naming pattern).

#include "Services/Shelf/ShelfJobProgress.h"

#include "IslandCore/Foundation/URL.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ShelfActionInput {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> texts;
    std::vector<URL> links;
    std::shared_ptr<ShelfJobProgress> progress = std::make_shared<ShelfJobProgress>();
    std::optional<std::string> parameter;
};

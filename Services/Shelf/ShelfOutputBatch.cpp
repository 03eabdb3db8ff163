#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfSupport.h"
#include "Platform/LocalFiles.h"

#include <algorithm>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 100;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

}  // namespace

ShelfOutputBatch::ShelfOutputBatch(fs::path folder) : folder_(std::move(folder)) {}

ShelfOutputBatch::~ShelfOutputBatch() {
    for (const auto& output : outputs_) {
        std::error_code ignored;
        fs::remove_all(output, ignored);
    }
}

template <typename Create>
std::optional<fs::path> ShelfOutputBatch::create(std::string_view wishedName, Create&& create) {
    std::error_code ignored;
    fs::create_directories(folder_, ignored);
    std::set<std::string> taken = namesIn(folder_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = ShelfSupport::uniqueFileName(wishedName, taken);
        const fs::path path = folder_ / name;
        const std::error_code error = create(path);
        if (!error) {
            outputs_.push_back(path);
            return path;
        }
        if (error != std::errc::file_exists) return std::nullopt;
        taken.insert(name);  // someone else was quicker
    }
    return std::nullopt;
}

std::optional<fs::path> ShelfOutputBatch::createFile(std::string_view wishedName) {
    return create(wishedName,
                  [](const fs::path& path) { return LocalFiles::createFile(path, static_cast<fs::perms>(0644)); });
}

std::optional<fs::path> ShelfOutputBatch::createFolder(std::string_view wishedName) {
    return create(wishedName,
                  [](const fs::path& path) { return LocalFiles::createFolder(path, static_cast<fs::perms>(0755)); });
}

void ShelfOutputBatch::discard(const fs::path& output) {
    auto found = std::find(outputs_.begin(), outputs_.end(), output);
    if (found == outputs_.end()) return;
    std::error_code ignored;
    fs::remove_all(output, ignored);
    outputs_.erase(found);
}

std::vector<fs::path> ShelfOutputBatch::keep() { return std::exchange(outputs_, {}); }

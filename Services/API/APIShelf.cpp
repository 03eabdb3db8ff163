#include "Services/API/APIShelf.h"

#include "Services/Shelf/ShelfService.h"

#include <filesystem>

namespace {

class ShelfServiceShelf final : public APIShelf {
public:
    explicit ShelfServiceShelf(ShelfService& shelf) : shelf_(shelf) {}
    int64_t add(const std::optional<std::string>& text, const std::optional<std::string>& link,
                const std::optional<std::vector<std::string>>& files) override {
        if (files) return shelf_.addFromAPI(text, link, regularFilesAndFolders(*files));
        return shelf_.addFromAPI(text, link, files);
    }

private:
    ShelfService& shelf_;
};

class ClosedShelf final : public APIShelf {
public:
    int64_t add(const std::optional<std::string>&, const std::optional<std::string>&,
                const std::optional<std::vector<std::string>>&) override {
        return 0;
    }
};

}  // namespace

std::unique_ptr<APIShelf> APIShelf::closed() { return std::make_unique<ClosedShelf>(); }

std::unique_ptr<APIShelf> APIShelf::over(ShelfService& shelf) { return std::make_unique<ShelfServiceShelf>(shelf); }

std::vector<std::string> APIShelf::regularFilesAndFolders(const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (!error && (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status)))
            kept.push_back(path);
    }
    return kept;
}

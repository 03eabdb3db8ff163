#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfSupport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 100;

std::set<std::string> entryNames(const fs::path& folder) {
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
    std::set<std::string> taken = entryNames(folder_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = ShelfSupport::uniqueFileName(wishedName, taken);
        const fs::path path = folder_ / name;
        if (create(path)) {
            outputs_.push_back(path);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
        taken.insert(name);  // someone else was quicker
    }
    return std::nullopt;
}

std::optional<fs::path> ShelfOutputBatch::createFile(std::string_view wishedName) {
    return create(wishedName, [](const fs::path& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    });
}

std::optional<fs::path> ShelfOutputBatch::createFolder(std::string_view wishedName) {
    return create(wishedName, [](const fs::path& path) { return ::mkdir(path.c_str(), 0755) == 0; });
}

void ShelfOutputBatch::discard(const fs::path& output) {
    auto found = std::find(outputs_.begin(), outputs_.end(), output);
    if (found == outputs_.end()) return;
    std::error_code ignored;
    fs::remove_all(output, ignored);
    outputs_.erase(found);
}

std::vector<fs::path> ShelfOutputBatch::keep() { return std::exchange(outputs_, {}); }

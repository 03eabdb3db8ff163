#include "Services/Shelf/ShelfFileTools.h"

#include "Services/Shelf/ShelfOutputBatch.h"
#include "Services/Shell/BoundedProcessRunner.h"

#include "Platform/Log.h"
#include "Platform/RandomUUID.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ShelfFileTools {

namespace {

constexpr double kZipTimeout = 300;
constexpr std::int64_t kZipOutputLimit = 65536;

// A folder removed with its contents when it goes.
struct TemporaryFolder {
    fs::path path;
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Moves the finished archive onto the reserved output, across file systems too.
bool place(const fs::path& archive, const fs::path& destination) {
    std::error_code error;
    fs::rename(archive, destination, error);
    if (!error) return true;
    fs::copy_file(archive, destination, fs::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace

std::vector<fs::path> zip(const std::vector<fs::path>& items, const fs::path& shelfFolder) {
    if (items.empty()) return {};
    TemporaryFolder temporary;
    std::error_code error;
    temporary.path = fs::temp_directory_path(error) / ("korvid-zip-" + randomUUID().toString());
    const fs::path linkFolder = temporary.path / "items";
    if (error || !fs::create_directories(linkFolder, error)) return {};

    std::vector<std::string> names;
    std::set<std::string> chosen;
    for (const auto& item : items) {
        const std::string name = ShelfSupport::uniqueFileName(PathSupport::lastPathComponent(item.string()), chosen);
        chosen.insert(name);
        fs::create_symlink(fs::absolute(item, error), linkFolder / name, error);  // a failed link still counts
        names.push_back(name);
    }

    const std::string archiveName =
        items.size() == 1
            ? PathSupport::deletingPathExtension(PathSupport::lastPathComponent(items[0].string())) + ".zip"
            : std::string("Archive.zip");
    ShelfOutputBatch outputs(shelfFolder);
    const auto destination = outputs.createFile(archiveName);
    if (!destination) return {};

    const fs::path built = temporary.path / "archive.zip";
    BoundedProcessRunner::Request request;
    request.executable = "/usr/bin/zip";
    request.arguments = {"-r", "-q", "-X", built.string(), "--"};
    request.arguments.insert(request.arguments.end(), names.begin(), names.end());
    request.currentDirectory = linkFolder;
    request.timeout = kZipTimeout;
    request.outputLimit = kZipOutputLimit;
    const auto output = BoundedProcessRunner::runBlocking(request);
    if (output.status != 0 || !fs::is_regular_file(built, error) || !place(built, *destination)) {
        Log::app().error("zip failed status=%d timedOut=%{public}s", output.status, output.timedOut ? "true" : "false");
        return {};
    }
    return outputs.keep();
}

FolderSize folderSize(const fs::path& folder) {
    FolderSize size;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        size.files += 1;
        size.bytes += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    return size;
}

}  // namespace ShelfFileTools

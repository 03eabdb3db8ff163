#include "Services/Shelf/ShelfFileTools.h"

#include "Services/Shelf/ShelfOutputBatch.h"
#include "Platform/BoundedProcessRunner.h"

#include "Platform/CheckedFileOutput.h"
#include "Platform/LocalFiles.h"
#include "Platform/Log.h"
#include "Platform/RandomUUID.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace ShelfFileTools {

namespace {

constexpr double kZipTimeout = 300;
constexpr std::int64_t kZipOutputLimit = 65536;
constexpr int kEntriesPerCancelCheck = 256;

// A folder removed with its contents when it goes.
struct TemporaryFolder {
    fs::path path;
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Moves the finished archive onto the reserved output, across file systems too.
bool place(const fs::path& archive, const fs::path& destination, const std::function<bool()>& cancelled) {
    std::error_code error;
    fs::rename(archive, destination, error);
    if (!error) return true;
    error = CheckedFileOutput::copy(archive, destination, cancelled);
    if (error)
        Log::app().error("Placing the archive %{public}s failed: %{public}s", destination.filename().string(),
                         error.message());
    return !error;
}

std::uint64_t littleEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

std::vector<fs::path> zip(const std::vector<fs::path>& items, const fs::path& shelfFolder,
                          const std::function<bool()>& cancelled) {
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
    request.arguments = {"-r", "-q", "-X", built.string()};
    // zip reads "-" as standard input and names that start with "-" as
    // options, even after "--": every name goes in as "./<name>", which zip
    // stores as "<name>".
    for (const auto& name : names) request.arguments.push_back("./" + name);
    request.currentDirectory = linkFolder;
    request.timeout = kZipTimeout;
    request.outputLimit = kZipOutputLimit;
    request.cancelled = cancelled;
    const auto output = BoundedProcessRunner::runBlocking(request);
    if (output.cancelled) return {};
    if (output.status != 0 || !fs::is_regular_file(built, error) || !place(built, *destination, cancelled)) {
        Log::app().error("zip failed status=%d timedOut=%{public}s", output.status, output.timedOut ? "true" : "false");
        return {};
    }
    // Each item is at least one entry (a folder one per file and folder in it).
    const auto entries = zipEntryCount(*destination);
    if (!entries || *entries < static_cast<std::int64_t>(names.size())) {
        Log::app().error("zip left an incomplete archive: %{public}s entries for %{public}s items",
                         entries ? std::to_string(*entries) : std::string("no"), std::to_string(names.size()));
        return {};
    }
    return outputs.keep();
}

std::optional<std::int64_t> zipEntryCount(const fs::path& path) {
    // The end record (22 bytes and a comment of at most 65,535) closes the file.
    constexpr std::size_t kEndSize = 22, kLocatorSize = 20, kZip64EndSize = 56;
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!in || error || size < kEndSize) return std::nullopt;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uintmax_t>(size, kEndSize + 65535 + kLocatorSize));
    std::string bytes(tail, '\0');
    in.seekg(static_cast<std::streamoff>(size - tail));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(tail))) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t tailStart = size - tail;

    for (std::size_t at = tail - kEndSize + 1; at-- > 0;) {
        const unsigned char* end = data + at;
        if (littleEndian(end, 4) != 0x06054b50) continue;
        if (at + kEndSize + littleEndian(end + 20, 2) != tail) continue;  // the comment must reach the file's end
        std::uint64_t entries = littleEndian(end + 10, 2);
        std::uint64_t directorySize = littleEndian(end + 12, 4);
        std::uint64_t directoryOffset = littleEndian(end + 16, 4);
        const std::uint64_t endOffset = tailStart + at;
        std::uint64_t directoryEnd = endOffset;
        if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
            // Zip64: a locator right before the end record names the zip64 end record.
            if (at < kLocatorSize || littleEndian(end - kLocatorSize, 4) != 0x07064b50) return std::nullopt;
            const std::uint64_t zip64End = littleEndian(end - kLocatorSize + 8, 8);
            if (zip64End + kZip64EndSize > endOffset - kLocatorSize) return std::nullopt;
            std::array<unsigned char, kZip64EndSize> record{};
            in.seekg(static_cast<std::streamoff>(zip64End));
            if (!in.read(reinterpret_cast<char*>(record.data()), kZip64EndSize)) return std::nullopt;
            if (littleEndian(record.data(), 4) != 0x06064b50) return std::nullopt;
            entries = littleEndian(record.data() + 32, 8);
            directorySize = littleEndian(record.data() + 40, 8);
            directoryOffset = littleEndian(record.data() + 48, 8);
            directoryEnd = zip64End;
        }
        if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset) return std::nullopt;
        if (entries > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(entries);
    }
    return std::nullopt;
}

FolderSize folderSize(const fs::path& folder, const std::function<bool()>& cancelled) {
    FolderSize size;
    std::error_code error;
    int sinceCheck = 0;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (cancelled && ++sinceCheck == kEntriesPerCancelCheck) {
            sinceCheck = 0;
            if (cancelled()) break;
        }
        const std::optional<std::int64_t> space = LocalFiles::regularFileSpace(it->path());
        if (!space) continue;
        size.files += 1;
        size.bytes += *space;
    }
    return size;
}

}  // namespace ShelfFileTools

#include "Platform/Linux/InodeBookmarks.h"

#include "Platform/HomeFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'K', 'V', 'B', 'M'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = kMagic.size() + 1 + 8 + 8;

void putU64(Bookmarks::Data& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getU64(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

bool isFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
    return static_cast<std::uint64_t>(info.st_dev) == device && static_cast<std::uint64_t>(info.st_ino) == inode;
}

// The entry of `folder` that is the file with this device and inode (the
// entry itself, never a link to it).
std::optional<std::filesystem::path> findIn(const std::filesystem::path& folder, std::uint64_t device,
                                            std::uint64_t inode) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return std::nullopt;
    struct stat info {};
    std::optional<std::filesystem::path> found;
    // A folder on another device cannot hold the file.
    if (::fstat(::dirfd(directory), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == device) {
        while (const dirent* entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                isFile(info, device, inode)) {
                found = folder / entry->d_name;
                break;
            }
        }
    }
    ::closedir(directory);
    return found;
}

// What a bookmark holds; none for bytes that are no bookmark of ours.
struct Record {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string path;
};

std::optional<Record> readRecord(const Bookmarks::Data& bookmark) {
    if (bookmark.size() <= kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bookmark.begin()) ||
        bookmark[4] != kVersion)
        return std::nullopt;
    Record record{getU64(bookmark.data() + 5), getU64(bookmark.data() + 13),
                  std::string(bookmark.begin() + kHeaderSize, bookmark.end())};
    if (record.path.find('\0') != std::string::npos || record.path.front() != '/') return std::nullopt;
    return record;
}

}  // namespace

InodeBookmarks::InodeBookmarks() : InodeBookmarks(std::vector<std::filesystem::path>{userTrash()}) {}

InodeBookmarks::InodeBookmarks(std::vector<std::filesystem::path> trashFolders)
    : trashFolders_(std::move(trashFolders)) {}

std::filesystem::path InodeBookmarks::userTrash() { return HomeFolder::dataHome() / "Trash" / "files"; }

std::optional<Bookmarks::Data> InodeBookmarks::make(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error || absolute.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(absolute.c_str(), &info) != 0) return std::nullopt;

    Data out(kMagic.begin(), kMagic.end());
    out.push_back(kVersion);
    putU64(out, static_cast<std::uint64_t>(info.st_dev));
    putU64(out, static_cast<std::uint64_t>(info.st_ino));
    const std::string text = absolute.string();
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::optional<Bookmarks::Resolved> InodeBookmarks::resolve(const Data& bookmark) {
    const std::optional<Record> record = readRecord(bookmark);
    if (!record) return std::nullopt;
    const std::uint64_t device = record->device;
    const std::uint64_t inode = record->inode;
    const std::string& text = record->path;

    struct stat info {};
    if (::stat(text.c_str(), &info) == 0) return Resolved{text, !isFile(info, device, inode)};
    // Only a path that is gone sends us looking; one we may not read stays unresolved.
    if (errno != ENOENT) return std::nullopt;
    const std::filesystem::path path(text);
    if (auto found = findIn(path.parent_path(), device, inode)) return Resolved{*found, true};
    for (const auto& trash : trashFolders_)
        if (auto found = findIn(trash, device, inode)) return Resolved{*found, true};
    return std::nullopt;
}

std::optional<std::filesystem::path> InodeBookmarks::recordedPath(const Data& bookmark) {
    const std::optional<Record> record = readRecord(bookmark);
    if (!record) return std::nullopt;
    return std::filesystem::path(record->path);
}

#include "Platform/Linux/InodeBookmarks.h"

#include <sys/stat.h>

#include <array>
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

}  // namespace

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
    if (bookmark.size() <= kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bookmark.begin()) || bookmark[4] != kVersion)
        return std::nullopt;
    const std::uint64_t device = getU64(bookmark.data() + 5);
    const std::uint64_t inode = getU64(bookmark.data() + 13);
    const std::string text(bookmark.begin() + kHeaderSize, bookmark.end());
    if (text.find('\0') != std::string::npos || text.front() != '/') return std::nullopt;

    struct stat info {};
    if (::stat(text.c_str(), &info) != 0) return std::nullopt;
    const bool sameFile = static_cast<std::uint64_t>(info.st_dev) == device && static_cast<std::uint64_t>(info.st_ino) == inode;
    return Resolved{text, !sameFile};
}

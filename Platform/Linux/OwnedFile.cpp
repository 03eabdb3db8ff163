#include "Platform/OwnedFile.h"

#include "Platform/Linux/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace OwnedFile {

namespace {

Contents unusable(std::string problem) {
    Contents contents;
    contents.outcome = Outcome::unusable;
    contents.problem = std::move(problem);
    return contents;
}

}  // namespace

std::string tooLarge(std::size_t size, std::size_t limit) {
    constexpr std::size_t kMB = 1u << 20;
    const std::string limitText =
        limit % kMB == 0 ? std::to_string(limit / kMB) + " MB" : std::to_string(limit) + " bytes";
    return std::to_string(size) + " bytes, more than its limit of " + limitText;
}

Contents read(const fs::path& file, std::size_t limit) {
    // Non-blocking: a pipe put in the file's place must not hold the caller.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return unusable(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return unusable(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return unusable(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return unusable("not a regular file");
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > limit) return unusable(tooLarge(static_cast<std::size_t>(size), limit));

    Contents contents;
    contents.outcome = Outcome::read;
    // One byte more than allowed tells a file that grew past the limit.
    contents.bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.bytes.size()) {
            if (filled > limit) return unusable(tooLarge(filled, limit));
            contents.bytes.resize(std::min(filled * 2 + 4096, limit + 1));
        }
        const ssize_t n = ::read(fd.get(), contents.bytes.data() + filled, contents.bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unusable(std::strerror(errno));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit) return unusable(tooLarge(filled, limit));
    contents.bytes.resize(filled);
    return contents;
}

fs::path moveAside(const fs::path& file, std::string_view reason, std::int64_t seconds, std::error_code& error) {
    const std::string stamp = "." + std::string(reason) + "-" + std::to_string(seconds);
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = file;
        aside += n == 1 ? stamp : stamp + "-" + std::to_string(n);
        int moved = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: look first.
            struct stat taken {};
            if (::lstat(aside.c_str(), &taken) == 0) continue;
            moved = ::rename(file.c_str(), aside.c_str());
        }
        if (moved == 0) {
            error.clear();
            return aside;
        }
        if (errno != EEXIST) break;
    }
    error = {errno, std::generic_category()};
    return {};
}

}  // namespace OwnedFile

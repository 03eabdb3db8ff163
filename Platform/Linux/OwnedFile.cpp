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

Reader::Reader(const fs::path& file, std::size_t limit) : limit_(limit) {
    // Non-blocking: a pipe put in the file's place must not hold the caller.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    std::string problem;
    struct stat info {};
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        problem = std::strerror(errno);
    } else if (::fstat(fd.get(), &info) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        problem = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        problem = tooLarge(static_cast<std::size_t>(info.st_size), limit);
    }
    if (!problem.empty()) {
        outcome_ = Outcome::unusable;
        problem_ = std::move(problem);
        return;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    outcome_ = Outcome::read;
    fd_ = fd.release();
}

Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t Reader::next(char* buffer, std::size_t capacity) {
    if (outcome_ != Outcome::read || capacity == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, capacity);
        if (n < 0) {
            if (errno == EINTR) continue;
            outcome_ = Outcome::unusable;
            problem_ = std::strerror(errno);
            return 0;
        }
        consumed_ += static_cast<std::size_t>(n);
        if (consumed_ > limit_) {
            outcome_ = Outcome::unusable;
            problem_ = tooLarge(consumed_, limit_);
            return 0;
        }
        return static_cast<std::size_t>(n);
    }
}

Contents read(const fs::path& file, std::size_t limit) {
    Reader reader(file, limit);
    if (reader.outcome() == Outcome::missing) return {};
    if (reader.outcome() == Outcome::unusable) return unusable(reader.problem());

    Contents contents;
    contents.outcome = Outcome::read;
    // One byte more than allowed tells a file that grew past the limit.
    contents.bytes.resize(reader.size() + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.bytes.size()) {
            if (filled > limit) return unusable(tooLarge(filled, limit));
            contents.bytes.resize(std::min(filled * 2 + 4096, limit + 1));
        }
        const std::size_t n = reader.next(contents.bytes.data() + filled, contents.bytes.size() - filled);
        if (reader.outcome() == Outcome::unusable) return unusable(reader.problem());
        if (n == 0) break;
        filled += n;
    }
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

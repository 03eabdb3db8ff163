#include "Platform/LocalFiles.h"

#include "Platform/CheckedFileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace LocalFiles {

namespace {

std::error_code lastFileError() { return {errno, std::generic_category()}; }

mode_t modeOf(fs::perms mode) { return static_cast<mode_t>(mode & fs::perms::mask); }

}  // namespace

std::error_code createFile(const fs::path& file, fs::perms mode) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeOf(mode));
    if (fd < 0) return lastFileError();
    ::close(fd);
    return {};
}

std::error_code createFolder(const fs::path& folder, fs::perms mode) {
    if (::mkdir(folder.c_str(), modeOf(mode)) != 0) return lastFileError();
    return {};
}

std::optional<std::int64_t> regularFileSpace(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

bool isExecutableFile(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
           ::access(file.c_str(), X_OK) == 0;
}

bool isPrivateFolder(const fs::path& folder) {
    if (folder.empty() || !folder.has_parent_path()) return false;
    for (const fs::path& level : {folder.parent_path(), folder}) {
        struct stat info {};
        if (::lstat(level.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
            (info.st_mode & 022) != 0)
            return false;
    }
    return true;
}

bool makePrivateFolder(const fs::path& folder) {
    if (folder.empty() || !folder.has_parent_path()) return false;
    std::error_code ignored;
    fs::create_directories(folder.parent_path().parent_path(), ignored);
    ::mkdir(folder.parent_path().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return isPrivateFolder(folder);
}

std::error_code copyFolder(const fs::path& source, const fs::path& target, const std::function<bool()>& stop) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return lastFileError();
    // Writable for us while we fill it; its own permissions come at the end.
    if (::mkdir(target.c_str(), S_IRWXU) != 0) return lastFileError();
    std::vector<std::pair<fs::path, mode_t>> folders{{target, info.st_mode & 07777}};
    std::error_code error, walking;
    for (auto it = fs::recursive_directory_iterator(source, walking);
         !error && !walking && it != fs::recursive_directory_iterator(); it.increment(walking)) {
        if (stop()) {
            error = std::make_error_code(std::errc::operation_canceled);
            break;
        }
        const fs::path to = target / it->path().lexically_relative(source);
        if (::lstat(it->path().c_str(), &info) != 0) {
            error = lastFileError();
        } else if (S_ISDIR(info.st_mode)) {
            if (::mkdir(to.c_str(), S_IRWXU) == 0)
                folders.emplace_back(to, info.st_mode & 07777);
            else
                error = lastFileError();
        } else if (S_ISREG(info.st_mode)) {
            error = CheckedFileOutput::copy(it->path(), to, stop, CheckedFileOutput::Open::newFile);
        } else if (S_ISLNK(info.st_mode)) {
            fs::copy_symlink(it->path(), to, error);
        }
    }
    if (!error) error = walking;
    for (auto folder = folders.rbegin(); !error && folder != folders.rend(); ++folder)
        if (::chmod(folder->first.c_str(), folder->second) != 0) error = lastFileError();
    if (error) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    }
    return error;
}

}  // namespace LocalFiles

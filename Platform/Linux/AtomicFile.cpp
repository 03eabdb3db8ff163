#include "Platform/Linux/AtomicFile.h"

#include "Platform/Linux/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Writes everything or answers the failure.
std::error_code writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// A name beside the destination that no other writer (thread or process) uses.
fs::path temporaryPath(const fs::path& destination) {
    static std::atomic<std::uint64_t> counter{0};
    fs::path temp = destination;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return temp;
}

}  // namespace

namespace AtomicFile {

std::error_code write(const fs::path& destination, std::string_view data, std::optional<mode_t> mode) {
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec;

    fs::path temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 16 && !fd.valid(); ++attempt) {
        temp = temporaryPath(destination);
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.value_or(0666)));
        if (!fd.valid() && errno != EEXIST) break;
    }
    if (!fd.valid()) return lastError();

    // The umask only takes bits away; an explicit mode is meant exactly.
    if (mode && ::fchmod(fd.get(), *mode) != 0) ec = lastError();
    if (!ec) ec = writeAll(fd.get(), data);
    if (!ec && ::fsync(fd.get()) != 0) ec = lastError();
    if (::close(fd.release()) != 0 && !ec) ec = lastError();
    if (!ec && ::rename(temp.c_str(), destination.c_str()) != 0) ec = lastError();
    if (ec) {
        ::unlink(temp.c_str());
        return ec;
    }

    // Make the rename itself durable; a failure here loses nothing already written.
    if (UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folderFd.valid())
        ::fsync(folderFd.get());
    return {};
}

}  // namespace AtomicFile

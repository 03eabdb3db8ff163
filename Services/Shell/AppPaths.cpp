#include "Services/Shell/AppPaths.h"

#include "Platform/Log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string nonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeFolder() {
    std::string home = nonEmptyEnv("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return "/";
}

std::string describe(int error) { return std::generic_category().message(error); }

// Writes everything or reports the errno of the failure.
int writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

std::string temporaryName() {
    static std::atomic<uint64_t> counter{0};
    auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ".korvid-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(ticks % 1000000) + ".tmp";
}

}  // namespace

namespace AppPaths {

fs::path support() {
    std::string overridden = nonEmptyEnv(kSupportDirVariable);
    if (!overridden.empty()) return fs::path(overridden);
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    fs::path dataHome = nonEmptyEnv("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome.is_relative()) dataHome = homeFolder() / ".local" / "share";
    return dataHome / "Korvid";
}

fs::path directory(std::string_view name) {
    fs::path dir = support() / fs::path(name);
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
}

void logWriteFailure(const fs::path& destination, std::string_view reason) {
    Log::app().error("Write %{public}s failed: %{public}s", destination.filename().string(), reason);
}

bool writeData(std::string_view data, const fs::path& destination) {
    fs::path folder = destination.parent_path();
    if (folder.empty()) folder = ".";

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        logWriteFailure(destination, ec.message());
        return false;
    }

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / temporaryName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        logWriteFailure(destination, describe(errno));
        return false;
    }

    int error = writeAll(fd, data);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), destination.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        logWriteFailure(destination, describe(error));
        return false;
    }

    // Make the rename itself durable; a failure here loses nothing already written.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace AppPaths

#include "Platform/AtomicFile.h"

#include "Platform/Linux/UniqueFd.h"
#include "Platform/OwnSaves.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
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

constexpr std::string_view kTemporaryMark = ".tmp-";

// The writer's process id in a temporary file's name, none when the name is not one.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || end != rest.data() + dash || pid <= 0) return std::nullopt;
    const std::string_view counter = rest.substr(dash + 1);
    if (!std::all_of(counter.begin(), counter.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return pid;
}

}  // namespace

namespace AtomicFile {

void Output::write(std::string_view bytes) {
    if (failure_) return;
    if (buffer_.size() + bytes.size() <= kBufferBytes) {
        buffer_.append(bytes);
        return;
    }
    flush();
    if (failure_) return;
    if (bytes.size() < kBufferBytes) {
        buffer_.append(bytes);
        return;
    }
    failure_ = writeAll(fd_, bytes);
}

void Output::flush() {
    if (!failure_ && !buffer_.empty()) failure_ = writeAll(fd_, buffer_);
    buffer_.clear();
}

std::error_code write(const fs::path& destination, std::string_view data, std::optional<mode_t> mode) {
    return writeStream(
        destination,
        [data](Output& out) {
            out.write(data);
            return std::error_code();
        },
        mode);
}

std::error_code writeStream(const fs::path& destination, const std::function<std::error_code(Output&)>& produce,
                            std::optional<mode_t> mode) {
    const OwnSaves::Scope saving;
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
    // Whatever ends the write early (a failure, a throw) takes the temporary file with it.
    struct Unfinished {
        const fs::path& temp;
        bool renamed = false;
        ~Unfinished() {
            if (!renamed) ::unlink(temp.c_str());
        }
    } unfinished{temp};

    // The umask only takes bits away; an explicit mode is meant exactly.
    if (mode && ::fchmod(fd.get(), *mode) != 0) ec = lastError();
    if (!ec) {
        Output out(fd.get());
        ec = produce(out);
        if (!ec) out.flush();
        if (!ec) ec = out.failure();
    }
    if (!ec && ::fsync(fd.get()) != 0) ec = lastError();
    if (::close(fd.release()) != 0 && !ec) ec = lastError();
    if (!ec && ::rename(temp.c_str(), destination.c_str()) != 0) ec = lastError();
    if (ec) return ec;
    unfinished.renamed = true;

    // Make the rename itself durable; a failure here loses nothing already written.
    syncFolder(folder);
    return {};
}

fs::path temporaryPath(const fs::path& destination) {
    static std::atomic<std::uint64_t> counter{0};
    fs::path temp = destination;
    temp += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return temp;
}

fs::path targetOf(const fs::path& path) {
    fs::path target = path;
    for (std::string name = target.filename().string(); temporaryOwner(name); name = target.filename().string())
        target.replace_filename(name.substr(0, name.rfind(kTemporaryMark)));
    return target;
}

std::error_code syncFolder(const fs::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return lastError();
    if (::fsync(fd.get()) != 0) return lastError();
    return {};
}

int removeStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporaryOwner(it->path().filename().native());
        if (!owner || *owner == ::getpid()) continue;
        // A writer that still runs may be about to rename it.
        if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (fs::remove(it->path(), kind)) ++removed;
    }
    return removed;
}

}  // namespace AtomicFile

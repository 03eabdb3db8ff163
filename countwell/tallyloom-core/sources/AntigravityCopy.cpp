#include "countwell/tallyloom-core/sources/AntigravityCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace tallyloom::antigravity {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "tallyloom-ag-";
constexpr int kCopyAttempts = 5;
constexpr auto kCopyRetryDelay = std::chrono::milliseconds(50);
constexpr int kMaxNameClashes = 65536;
constexpr int64_t kStaleAfterSeconds = 600;

Error errnoError(const std::string& what, int code) { return Error{what + ": " + std::strerror(code)}; }

// Size and modification time of a file, or none when it cannot be read.
struct Stamp {
    bool present = false;
    off_t size = 0;
    int64_t seconds = 0;
    int64_t nanos = 0;

    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_size, int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)};
}

// Copies `from` into a new or truncated `to` readable only by this user.
// ENOENT of the source is reported through `missing`.
Status copyPrivately(const fs::path& from, const fs::path& to, bool* missing = nullptr) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        int code = errno;
        if (missing && code == ENOENT) {
            *missing = true;
            return {};
        }
        return errnoError(from.string(), code);
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        int code = errno;
        ::close(in);
        return errnoError(to.string(), code);
    }
    char buffer[65536];
    Status status;
    while (true) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            status = errnoError(from.string(), errno);
            break;
        }
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::write(out, buffer + written, size_t(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                status = errnoError(to.string(), errno);
                break;
            }
            written += put;
        }
        if (!status) break;
    }
    ::close(in);
    if (::close(out) != 0 && status) status = errnoError(to.string(), errno);
    return status;
}

Result<fs::path> makePrivateFolder(const fs::path& base) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    for (int attempt = 0; attempt < kMaxNameClashes; ++attempt) {
        std::string name(kFolderPrefix);
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(random)];
        fs::path folder = base / name;
        if (::mkdir(folder.c_str(), 0700) == 0) return folder;
        if (errno != EEXIST) return errnoError(folder.string(), errno);
    }
    return Error{"too many temporary files exist"};
}

}  // namespace

OpenCopy::OpenCopy(OpenCopy&& other) noexcept : m_db(std::move(other.m_db)), m_folder(std::move(other.m_folder)) {
    other.m_db.reset();
    other.m_folder.clear();
}

OpenCopy::~OpenCopy() {
    m_db.reset();
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

Result<fs::path> temp_base(const char* tmpdirVariable, const fs::path& sharedTemp) {
    if (tmpdirVariable && *tmpdirVariable) return fs::path(tmpdirVariable);
    const uid_t uid = ::getuid();
    fs::path base = sharedTemp / ("tallyloom-" + std::to_string(uid));
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return errnoError(base.string(), errno);
    struct stat info {};
    if (::lstat(base.c_str(), &info) != 0) return errnoError(base.string(), errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid)
        return Error{base.string() + " is not a private folder of this user"};
    if ((info.st_mode & 077) != 0 && ::chmod(base.c_str(), 0700) != 0) return errnoError(base.string(), errno);
    return base;
}

Result<fs::path> process_temp_base() { return temp_base(std::getenv("TMPDIR"), "/tmp"); }

void remove_stale_copies(const fs::path& base, int64_t nowSeconds) {
    std::error_code error;
    fs::directory_iterator entries(base, error);
    if (error) return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        if (int64_t(info.st_mtim.tv_sec) >= nowSeconds - kStaleAfterSeconds) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

Result<OpenCopy> open_copy_in(const fs::path& path, const fs::path& base) {
    auto folder = makePrivateFolder(base);
    if (!folder) return folder.error();
    // From here on the folder goes with the copy object, also on failure.
    const fs::path copy = *folder / "c.db";
    const fs::path copyWal = *folder / "c.db-wal";
    const fs::path wal = fs::path(path.string() + "-wal");
    struct FolderGuard {
        fs::path folder;
        ~FolderGuard() {
            if (folder.empty()) return;
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } guard{*folder};

    for (int attempt = 1; attempt <= kCopyAttempts; ++attempt) {
        const Stamp dbBefore = stampOf(path);
        const Stamp walBefore = stampOf(wal);
        if (auto copied = copyPrivately(path, copy); !copied) return copied.error();
        bool walMissing = false;
        if (auto copied = copyPrivately(wal, copyWal, &walMissing); !copied) return copied.error();
        if (walMissing) ::unlink(copyWal.c_str());
        if (stampOf(path) == dbBefore && stampOf(wal) == walBefore) break;
        if (attempt < kCopyAttempts) std::this_thread::sleep_for(kCopyRetryDelay);
    }

    auto db = ToolDatabase::openExisting(copy);
    if (!db) return db.error();
    OpenCopy opened(std::move(*db), guard.folder);
    guard.folder.clear();
    return opened;
}

Result<OpenCopy> open_copy(const fs::path& path) {
    auto base = process_temp_base();
    if (!base) return base.error();
    static std::once_flag staleCleared;
    std::call_once(staleCleared, [&] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        remove_stale_copies(*base, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    });
    return open_copy_in(path, *base);
}

}  // namespace tallyloom::antigravity

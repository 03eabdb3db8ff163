#include "Services/Shell/AppPaths.h"

#include "Platform/AtomicFile.h"
#include "Platform/HomeFolder.h"
#include "Platform/OwnedFile.h"
#include "Platform/Log.h"
#include "Platform/WriteFailures.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string nonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

namespace AppPaths {

fs::path support() {
    std::string overridden = nonEmptyEnv(kSupportDirVariable);
    if (!overridden.empty()) return fs::path(overridden);
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    fs::path dataHome = nonEmptyEnv("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome.is_relative()) dataHome = HomeFolder::path() / ".local" / "share";
    return dataHome / "Korvid";
}

fs::path directory(std::string_view name) {
    fs::path dir = support() / fs::path(name);
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
}

std::optional<fs::path> moveAsideUnreadable(const fs::path& file, int64_t secondsSince1970) {
    std::error_code error;
    const fs::path aside = OwnedFile::moveAside(file, "unreadable", secondsSince1970, error);
    if (error) {
        // Every write tries again, and the line is logged once while they fail alike.
        logWriteFailure(file, "it is unreadable and could not be moved aside: " + error.message());
        return std::nullopt;
    }
    Log::app().error("%{public}s is unreadable; moved it to %{public}s", file.filename().string(),
                     aside.filename().string());
    return aside;
}

void removeStaleTemporaries(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> swept;
    const fs::path key = folder.empty() ? fs::path(".") : folder;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(key).second) return;
    }
    AtomicFile::removeStaleTemporaries(key);
}

void logWriteFailure(const fs::path& destination, std::string_view reason) {
    WriteFailures::failed(destination, reason);
}

void logMendedText(const fs::path& destination) {
    static std::mutex mutex;
    static std::set<fs::path> logged;
    // A temporary name of the file's stands for the file.
    const fs::path file = AtomicFile::targetOf(destination);
    {
        std::lock_guard lock(mutex);
        if (!logged.insert(file).second) return;
    }
    Log::app().error("%{public}s held text that is not UTF-8: wrote U+FFFD in place of the bad bytes",
                     file.filename().string());
}

bool writeData(std::string_view data, const fs::path& destination, std::optional<mode_t> mode) {
    removeStaleTemporaries(destination.parent_path());
    if (const std::error_code ec = AtomicFile::write(destination, data, mode)) {
        logWriteFailure(destination, ec.message());
        return false;
    }
    WriteFailures::succeeded(destination);
    return true;
}

void StreamedWrite::write(std::string_view bytes) {
    if (!goesOn()) return;
    size_ += bytes.size();
    if (size_ <= maxBytes_) out_.write(bytes);
}

void StreamedWrite::fail(std::string reason) {
    if (reason_.empty()) reason_ = reason.empty() ? std::string("given up") : std::move(reason);
}

bool writeStreamed(const fs::path& destination, const std::function<void(StreamedWrite&)>& produce,
                   std::optional<mode_t> mode, std::size_t maxBytes) {
    const OwnSaves::Scope saving;
    removeStaleTemporaries(destination.parent_path());
    std::string failure;
    bool mended = false;
    std::error_code error;
    try {
        error = AtomicFile::writeStream(
            destination,
            [&](AtomicFile::Output& out) {
                StreamedWrite stream(out, maxBytes);
                produce(stream);
                mended = stream.mended_;
                if (!stream.reason_.empty())
                    failure = stream.reason_;
                else if (stream.size_ > maxBytes)
                    failure = OwnedFile::tooLarge(stream.size_, maxBytes);
                return failure.empty() ? std::error_code() : std::make_error_code(std::errc::operation_canceled);
            },
            mode);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (mended) logMendedText(destination);
    if (failure.empty() && error) failure = error.message();
    if (failure.empty()) {
        WriteFailures::succeeded(destination);
        return true;
    }
    logWriteFailure(destination, failure);
    return false;
}

}  // namespace AppPaths

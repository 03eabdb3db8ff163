#include "Services/Shell/StoreFile.h"

#include "Platform/OwnedFile.h"
#include "Platform/Log.h"

#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

StoreFile::StoreFile(fs::path file, std::size_t sizeLimit, std::optional<mode_t> mode)
    : file_(std::move(file)), sizeLimit_(sizeLimit), mode_(mode) {}

namespace {

struct Cancelled {};

}  // namespace

std::optional<nlohmann::json> StoreFile::read(std::string_view instead, const std::atomic<bool>* cancelled) {
    AppPaths::removeStaleTemporaries(file_.parent_path());
    OwnedFile::Contents contents = OwnedFile::read(file_, sizeLimit_);
    if (cancelled && cancelled->load()) return std::nullopt;
    switch (contents.outcome) {
    case OwnedFile::Outcome::missing: return std::nullopt;
    case OwnedFile::Outcome::unusable: reject(contents.problem, instead); return std::nullopt;
    case OwnedFile::Outcome::read: break;
    }
    if (contents.bytes.empty()) {
        reject("it is empty", instead);
        return std::nullopt;
    }
    nlohmann::json json;
    if (cancelled) {
        // The parser asks after every value; a cancelled read leaves it there.
        try {
            json = nlohmann::json::parse(
                contents.bytes,
                [cancelled](int, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (cancelled->load(std::memory_order_relaxed)) throw Cancelled{};
                    return true;
                },
                /*allow_exceptions=*/false);
        } catch (const Cancelled&) {
            return std::nullopt;
        }
    } else {
        json = nlohmann::json::parse(contents.bytes, nullptr, /*allow_exceptions=*/false);
    }
    if (json.is_discarded()) {
        reject("not valid JSON", instead);
        return std::nullopt;
    }
    return json;
}

void StoreFile::reject(std::string_view why, std::string_view instead) {
    keep_ = true;
    Log::app().error(
        "%{public}s could not be used (%{public}s): %{public}s; the file is kept and moved aside before "
        "the first save",
        file_.filename().string(), why, instead);
}

bool StoreFile::moveKeptFileAside(Date now) {
    if (!keep_) return true;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file_, error))) {
        keep_ = false;  // gone meanwhile: nothing left to keep
        return true;
    }
    if (!AppPaths::moveAsideUnreadable(file_, static_cast<int64_t>(std::floor(now.secondsSince1970)))) {
        // Logged there; the next write tries again, and never replaces the file meanwhile.
        AppPaths::logWriteFailure(file_, "the file that could not be used could not be moved aside");
        return false;
    }
    keep_ = false;
    return true;
}

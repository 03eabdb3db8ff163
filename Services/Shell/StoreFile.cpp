#include "Services/Shell/StoreFile.h"

#include "Platform/OwnedFile.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <streambuf>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

StoreFile::StoreFile(fs::path file, std::size_t sizeLimit, std::optional<mode_t> mode)
    : file_(std::move(file)), sizeLimit_(sizeLimit), mode_(mode) {}

namespace {

struct Cancelled {};

// The file as a stream buffer that takes one chunk at a time from the reader,
// and ends early once the read is cancelled.
class ChunkBuffer : public std::streambuf {
public:
    ChunkBuffer(OwnedFile::Reader& reader, std::size_t chunkBytes, const std::atomic<bool>* cancelled,
                const std::function<void(std::size_t)>& chunkRead)
        : reader_(reader),
          buffer_(std::max<std::size_t>(chunkBytes, 1)),
          cancelled_(cancelled),
          chunkRead_(chunkRead) {}

    bool wasCancelled() const { return wasCancelled_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (cancelled_ && cancelled_->load(std::memory_order_relaxed)) {
            wasCancelled_ = true;
            return traits_type::eof();
        }
        const std::size_t n = reader_.next(buffer_.data(), buffer_.size());
        if (n == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        if (chunkRead_) chunkRead_(++chunks_);
        return traits_type::to_int_type(*gptr());
    }

private:
    OwnedFile::Reader& reader_;
    std::vector<char> buffer_;
    const std::atomic<bool>* cancelled_;
    const std::function<void(std::size_t)>& chunkRead_;
    std::size_t chunks_ = 0;
    bool wasCancelled_ = false;
};

// Hands every event on to the store's handler and notes whether the parser
// itself gave up.
class WatchedSax : public nlohmann::json::json_sax_t {
public:
    explicit WatchedSax(nlohmann::json::json_sax_t& inner) : inner_(inner) {}
    bool failed() const { return failed_; }

    bool null() override { return inner_.null(); }
    bool boolean(bool value) override { return inner_.boolean(value); }
    bool number_integer(number_integer_t value) override { return inner_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return inner_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return inner_.number_float(value, text); }
    bool string(string_t& value) override { return inner_.string(value); }
    bool binary(binary_t& value) override { return inner_.binary(value); }
    bool start_object(std::size_t count) override { return inner_.start_object(count); }
    bool key(string_t& value) override { return inner_.key(value); }
    bool end_object() override { return inner_.end_object(); }
    bool start_array(std::size_t count) override { return inner_.start_array(count); }
    bool end_array() override { return inner_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed_ = true;
        return false;
    }

private:
    nlohmann::json::json_sax_t& inner_;
    bool failed_ = false;
};

}  // namespace

StoreFile::StreamOutcome StoreFile::readStream(std::string_view instead, nlohmann::json::json_sax_t& sax,
                                               const std::atomic<bool>* cancelled,
                                               const std::function<void(std::size_t)>& chunkRead,
                                               std::size_t chunkBytes) {
    AppPaths::removeStaleTemporaries(file_.parent_path());
    OwnedFile::Reader reader(file_, sizeLimit_);
    switch (reader.outcome()) {
    case OwnedFile::Outcome::missing: return StreamOutcome::missing;
    case OwnedFile::Outcome::unusable: reject(reader.problem(), instead); return StreamOutcome::unusable;
    case OwnedFile::Outcome::read: break;
    }
    if (reader.size() == 0) {
        reject("it is empty", instead);
        return StreamOutcome::unusable;
    }
    ChunkBuffer buffer(reader, chunkBytes, cancelled, chunkRead);
    std::istream stream(&buffer);
    WatchedSax watched(sax);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(stream, &watched);
    } catch (const std::exception& error) {
        // Nothing is expected to throw here; a handler that does refuses the file.
        Log::app().error("%{public}s: reading stopped (%{public}s)", file_.filename().string(), error.what());
        return StreamOutcome::refused;
    }
    if (buffer.wasCancelled()) return StreamOutcome::cancelled;
    if (reader.outcome() == OwnedFile::Outcome::unusable) {
        reject(reader.problem(), instead);
        return StreamOutcome::unusable;
    }
    if (parsed) return StreamOutcome::parsed;
    if (watched.failed()) {
        reject("not valid JSON", instead);
        return StreamOutcome::unusable;
    }
    return StreamOutcome::refused;
}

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

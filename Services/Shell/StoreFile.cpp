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

// Thrown where a read that was cancelled notices it, and caught where the
// read began. nlohmann's parser holds the token it is inside (for a string,
// every byte of it so far); ending the input instead would make it build a
// parse error quoting that token, a copy as large as the string.
struct Cancelled {};

bool isSet(const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); }

// The file as a stream buffer that takes one chunk at a time from the reader,
// and throws Cancelled before the next chunk once the read is cancelled.
// nlohmann's stream input takes each character with sbumpc(), straight from
// this buffer, so the throw leaves the parser wherever it is: inside a string
// as between values.
class ChunkBuffer : public std::streambuf {
public:
    ChunkBuffer(OwnedFile::Reader& reader, std::size_t chunkBytes, const std::atomic<bool>* cancelled,
                const std::function<void(std::size_t)>& chunkRead)
        : reader_(reader),
          buffer_(std::max<std::size_t>(chunkBytes, 1)),
          cancelled_(cancelled),
          chunkRead_(chunkRead) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (isSet(cancelled_)) throw Cancelled{};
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
};

// Hands every event on to the store's handler, parse errors included, and
// notes whether the parser itself gave up. A cancelled read also ends before
// the next event, so that a store does no more work on a value (decoding
// an entry that holds a huge text) once the read is over.
class WatchedSax : public nlohmann::json::json_sax_t {
public:
    WatchedSax(nlohmann::json::json_sax_t& inner, const std::atomic<bool>* cancelled)
        : inner_(inner), cancelled_(cancelled) {}
    bool failed() const { return failed_; }

    bool null() override { return pass().null(); }
    bool boolean(bool value) override { return pass().boolean(value); }
    bool number_integer(number_integer_t value) override { return pass().number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return pass().number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return pass().number_float(value, text); }
    bool string(string_t& value) override { return pass().string(value); }
    bool binary(binary_t& value) override { return pass().binary(value); }
    bool start_object(std::size_t count) override { return pass().start_object(count); }
    bool key(string_t& value) override { return pass().key(value); }
    bool end_object() override { return pass().end_object(); }
    bool start_array(std::size_t count) override { return pass().start_array(count); }
    bool end_array() override { return pass().end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        // Not held back in a cancelled read: once the parser calls this it
        // has built the error, and the handler may as well know.
        failed_ = true;
        inner_.parse_error(position, token, error);
        return false;
    }

private:
    nlohmann::json::json_sax_t& pass() {
        if (isSet(cancelled_)) throw Cancelled{};
        return inner_;
    }

    nlohmann::json::json_sax_t& inner_;
    const std::atomic<bool>* cancelled_;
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
    WatchedSax watched(sax, cancelled);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(stream, &watched);
    } catch (const Cancelled&) {
        return StreamOutcome::cancelled;
    } catch (const std::exception& error) {
        // Nothing is expected to throw here; a handler that does refuses the file.
        Log::app().error("%{public}s: reading stopped (%{public}s)", file_.filename().string(), error.what());
        return StreamOutcome::refused;
    }
    if (isSet(cancelled)) return StreamOutcome::cancelled;  // ended in the chunk taken before the cancel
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

std::optional<nlohmann::json> StoreFile::read(std::string_view instead) {
    AppPaths::removeStaleTemporaries(file_.parent_path());
    OwnedFile::Contents contents = OwnedFile::read(file_, sizeLimit_);
    switch (contents.outcome) {
    case OwnedFile::Outcome::missing: return std::nullopt;
    case OwnedFile::Outcome::unusable: reject(contents.problem, instead); return std::nullopt;
    case OwnedFile::Outcome::read: break;
    }
    if (contents.bytes.empty()) {
        reject("it is empty", instead);
        return std::nullopt;
    }
    nlohmann::json json = nlohmann::json::parse(contents.bytes, nullptr, /*allow_exceptions=*/false);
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
    // Logged there; the next write tries again, and never replaces the file meanwhile.
    if (!AppPaths::moveAsideUnreadable(file_, static_cast<int64_t>(std::floor(now.secondsSince1970)))) return false;
    keep_ = false;
    return true;
}

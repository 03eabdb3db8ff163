#include "IslandCore/Music/NowPlayingSupport.h"

#include "IslandCore/Foundation/Base64.h"
#include "IslandCore/Foundation/JsonReadSupport.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NowPlayingSupport {

namespace {

using nlohmann::json;

// Reads the members of one line. A member that is present (and not null)
// with the wrong JSON type makes the whole line invalid.
class Wire {
public:
    explicit Wire(const json& object) : object_(object) {}

    bool valid() const { return valid_; }

    const json* member(const char* name) const {
        const json* value = JsonReadSupport::member(object_, name);
        return value && !value->is_null() ? value : nullptr;
    }

    const std::string* string(const char* name) {
        const json* value = member(name);
        if (!value) return nullptr;
        if (!value->is_string()) return fail<const std::string*>(nullptr);
        return &value->get_ref<const std::string&>();
    }
    std::optional<std::string> text(const char* name) {
        const std::string* value = string(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    std::optional<double> number(const char* name) {
        const json* value = member(name);
        if (!value) return std::nullopt;
        if (!value->is_number()) return fail<std::optional<double>>(std::nullopt);
        return value->get<double>();
    }
    std::optional<bool> boolean(const char* name) {
        const json* value = member(name);
        if (!value) return std::nullopt;
        if (!value->is_boolean()) return fail<std::optional<bool>>(std::nullopt);
        return value->get<bool>();
    }
    // A whole number within [low, high]; a fraction or a wider value fails the line.
    std::optional<int64_t> integer(const char* name, int64_t low = INT64_MIN, int64_t high = INT64_MAX) {
        const json* value = member(name);
        if (!value) return std::nullopt;
        auto number = JsonReadSupport::integer(*value);
        if (!number || *number < low || *number > high) return fail<std::optional<int64_t>>(std::nullopt);
        return number;
    }

private:
    template <typename T>
    T fail(T value) {
        valid_ = false;
        return value;
    }

    const json& object_;
    bool valid_ = true;
};

// Present, finite and below 10^10 in magnitude.
std::optional<double> usable(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 1e10) return std::nullopt;
    return value;
}

// Every member of the protocol, decoded before the line is dispatched (so a
// member of the wrong type fails a line of any type).
struct Record {
    std::optional<int64_t> v;
    const std::string* type = nullptr;
    std::optional<bool> playing, ok;
    const std::string* title = nullptr;
    std::optional<std::string> artist, album, bundleId, parentBundleId, trackId, artworkHash, command, message;
    std::optional<double> duration, elapsed, rate, timestamp, emittedAt;
    std::optional<int64_t> pid, shuffle, repeat;
    const std::string* artwork = nullptr;  // points into the parsed line
};

std::optional<Record> decode(const json& object) {
    Wire wire(object);
    Record r;
    r.v = wire.integer("v");
    r.type = wire.string("type");
    r.playing = wire.boolean("playing");
    r.title = wire.string("title");
    r.artist = wire.text("artist");
    r.album = wire.text("album");
    r.duration = wire.number("duration");
    r.elapsed = wire.number("elapsed");
    r.rate = wire.number("rate");
    r.timestamp = wire.number("timestamp");
    r.emittedAt = wire.number("emittedAt");
    r.bundleId = wire.text("bundleId");
    r.parentBundleId = wire.text("parentBundleId");
    r.pid = wire.integer("pid", INT32_MIN, INT32_MAX);
    r.shuffle = wire.integer("shuffle");
    r.repeat = wire.integer("repeat");
    r.trackId = wire.text("trackId");
    r.artworkHash = wire.text("artworkHash");
    r.artwork = wire.string("artwork");
    r.command = wire.text("command");
    r.ok = wire.boolean("ok");
    r.message = wire.text("message");
    if (!wire.valid() || !r.v || !r.type) return std::nullopt;
    return r;
}

NowPlayingMessage state(Record& r, Date now) {
    const std::string_view title = r.title ? UnicodeText::trimmingWhitespaceAndNewlines(*r.title) : std::string_view{};
    if (title.empty()) return NowPlayingMessage{NowPlayingMessage::State{}};

    NowPlayingSnapshot s;
    s.title = std::string(title);
    s.artist = std::move(r.artist).value_or("");
    s.album = std::move(r.album).value_or("");
    if (auto duration = usable(r.duration); duration && *duration > 0) s.duration = duration;
    if (auto elapsed = usable(r.elapsed)) s.elapsed = std::max(*elapsed, 0.0);
    s.rate = usable(r.rate);
    s.isPlaying = r.playing ? *r.playing : (s.rate && *s.rate > 0);
    if (auto timestamp = usable(r.timestamp))
        s.sampledAt = Date::fromSecondsSince1970(*timestamp);
    else if (auto emittedAt = usable(r.emittedAt))
        s.sampledAt = Date::fromSecondsSince1970(*emittedAt);
    else
        s.sampledAt = now;
    s.bundleID = std::move(r.bundleId);
    s.parentBundleID = std::move(r.parentBundleId);
    if (r.pid) s.pid = static_cast<int32_t>(*r.pid);
    if (r.shuffle) s.shuffle = shuffleModeFromRaw(*r.shuffle);
    if (r.repeat) s.repeatMode = repeatModeFromRaw(*r.repeat);
    s.trackID = std::move(r.trackId);
    s.artworkHash = std::move(r.artworkHash);

    NowPlayingMessage::State result{std::move(s), std::nullopt};
    if (r.artwork) result.artwork = Base64::decode(*r.artwork);
    return NowPlayingMessage{std::move(result)};
}

// The live position before clamping: elapsed plus what has played since the sample.
double livePosition(const NowPlayingSnapshot& s, Date now) {
    double p = *s.elapsed;
    if (isAdvancing(s)) p += *s.rate * std::max(0.0, now.secondsSince(s.sampledAt));
    return p;
}

}  // namespace

std::optional<NowPlayingMessage> parse(std::string_view line, Date now) {
    const json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::nullopt;
    auto record = decode(object);
    if (!record || *record->v != schemaVersion) return std::nullopt;
    const std::string& type = *record->type;
    if (type == "ack")
        return NowPlayingMessage{NowPlayingMessage::Ack{record->command.value_or(""), record->ok.value_or(false)}};
    if (type == "error") return NowPlayingMessage{NowPlayingMessage::Error{record->message.value_or("unknown")}};
    if (type == "state") return state(*record, now);
    return std::nullopt;
}

bool isAdvancing(const NowPlayingSnapshot& s) { return s.isPlaying && s.rate && *s.rate > 0; }

std::optional<double> position(const NowPlayingSnapshot& s, Date now) {
    if (!s.elapsed) return std::nullopt;
    double p = livePosition(s, now);
    if (s.duration && p > *s.duration) p = *s.duration;
    return p > 0 ? p : 0.0;
}

std::optional<double> progress(const NowPlayingSnapshot& s, Date now) {
    if (!s.duration || !(*s.duration > 0) || !s.elapsed) return std::nullopt;
    double p = std::min(livePosition(s, now), *s.duration);
    if (!(p > 0)) p = 0;
    return std::clamp(p / *s.duration, 0.0, 1.0);
}

std::optional<double> skipTarget(const NowPlayingSnapshot& s, double seconds, Date now) {
    if (!s.elapsed) return std::nullopt;
    double p = livePosition(s, now);
    if (s.duration && *s.duration < p) p = *s.duration;
    double t = std::max(p, 0.0) + seconds;
    if (!(t > 0)) t = 0;
    if (s.duration && *s.duration > 0) t = std::min(t, std::max(*s.duration - 1, 0.0));
    return t;
}

std::string formatTime(double seconds) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(seconds)) return "--:--";
    const double whole = std::floor(std::fabs(seconds));
    if (whole >= kLimit) return "--:--";
    const auto n = static_cast<long long>(whole);
    char buffer[64];
    const char* sign = seconds < 0 ? "-" : "";
    if (n < 3600)
        std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld", sign, n / 60, n % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld", sign, n / 3600, n / 60 % 60, n % 60);
    return buffer;
}

}  // namespace NowPlayingSupport

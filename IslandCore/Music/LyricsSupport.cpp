#include "IslandCore/Music/LyricsSupport.h"

#include "IslandCore/Foundation/NumberText.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace LyricsSupport {

namespace {

// Compiled once; each parse makes its own matchers (a pattern is shareable
// between threads, a matcher is not).
const icu::RegexPattern& pattern(const char* source) {
    UErrorCode status = U_ZERO_ERROR;
    auto* compiled = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, status);
    if (U_FAILURE(status)) std::abort();  // the patterns below are constants
    return *compiled;
}

const icu::RegexPattern& timeTag() {
    static const icu::RegexPattern& p = pattern(R"(\[(\d{1,3}):(\d{1,2}(?:[.:]\d{1,3})?)\])");
    return p;
}

const icu::RegexPattern& metadataTag() {
    static const icu::RegexPattern& p = pattern(R"(^\[([a-zA-Z]+):(.*)\]\s*$)");
    return p;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// A number from a tag's group; a group that does not read counts as 0.
double tagNumber(std::string text) {
    std::replace(text.begin(), text.end(), ':', '.');
    return NumberText::decimal(text).value_or(0);
}

}  // namespace

Lyrics parse(std::string_view text) {
    std::string normalized;
    normalized.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF -> LF
        normalized += text[i];
    }

    std::vector<LyricLine> timed;
    std::vector<std::string> plain;
    std::optional<double> offset;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> tags(timeTag().matcher(status));
    std::unique_ptr<icu::RegexMatcher> metadata(metadataTag().matcher(status));
    if (U_FAILURE(status)) return {};

    std::string_view rest = normalized;
    for (bool more = true; more;) {
        const auto newline = rest.find('\n');
        std::string_view rawLine = rest.substr(0, newline);
        more = newline != std::string_view::npos;
        if (more) rest.remove_prefix(newline + 1);

        const std::string_view line = UnicodeText::trimmingWhitespace(rawLine);
        const icu::UnicodeString u =
            icu::UnicodeString::fromUTF8(icu::StringPiece(line.data(), static_cast<int32_t>(line.size())));

        tags->reset(u);
        std::vector<double> times;
        int32_t runEnd = 0;
        bool anyTag = false, inRun = true;
        while (tags->find(status) && U_SUCCESS(status)) {
            anyTag = true;
            if (!inRun || tags->start(status) != runEnd) {
                inRun = false;
                continue;
            }
            runEnd = tags->end(status);
            times.push_back(tagNumber(utf8(tags->group(1, status))) * 60 + tagNumber(utf8(tags->group(2, status))));
        }
        if (anyTag) {
            // Tags that do not start the line make it produce nothing.
            const std::string shared(UnicodeText::trimmingWhitespace(utf8(u.tempSubString(runEnd))));
            for (double t : times) timed.push_back({t, shared});
            continue;
        }

        metadata->reset(u);
        if (metadata->matches(status) && U_SUCCESS(status)) {
            if (UnicodeText::lowercased(utf8(metadata->group(1, status))) == "offset") {
                const std::string value(UnicodeText::trimmingWhitespace(utf8(metadata->group(2, status))));
                if (auto ms = NumberText::decimal(value)) offset = *ms / 1000;
            }
            continue;
        }
        plain.emplace_back(line);
    }

    if (!timed.empty()) {
        std::stable_sort(timed.begin(), timed.end(),
                         [](const LyricLine& a, const LyricLine& b) { return *a.time < *b.time; });
        return {std::move(timed), offset.value_or(0)};
    }
    auto first = std::find_if(plain.begin(), plain.end(), [](const std::string& s) { return !s.empty(); });
    auto last = std::find_if(plain.rbegin(), plain.rend(), [](const std::string& s) { return !s.empty(); }).base();
    Lyrics lyrics;
    for (auto it = first; it < last; ++it) lyrics.lines.push_back({std::nullopt, std::move(*it)});
    return lyrics;
}

std::optional<size_t> currentLineIndex(const Lyrics& lyrics, double position, double userOffset) {
    const double t = (lyrics.embeddedOffset + position) + userOffset;
    std::optional<size_t> current;
    for (size_t i = 0; i < lyrics.lines.size(); ++i) {
        const auto& time = lyrics.lines[i].time;
        if (!time) continue;
        if (*time > t) break;
        current = i;
    }
    return current;
}

std::vector<std::pair<std::string, std::string>> lrclibQuery(std::string_view title, std::string_view artist,
                                                             std::string_view album, std::optional<double> duration) {
    std::vector<std::pair<std::string, std::string>> items{{"track_name", std::string(title)},
                                                           {"artist_name", std::string(artist)}};
    if (!album.empty()) items.emplace_back("album_name", std::string(album));
    // A duration whose whole seconds do not fit an integer is left out too.
    if (duration && std::isfinite(*duration) && *duration > 0 && std::round(*duration) < 9223372036854775808.0)
        items.emplace_back("duration", std::to_string(static_cast<long long>(std::round(*duration))));
    return items;
}

std::string cacheKey(std::string_view trackKey) {
    uint64_t h = 0x14650fb0739d0383ull;
    for (unsigned char byte : trackKey) {
        h ^= byte;
        h *= 0x100000001b3ull;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

std::optional<LookupAnswer> decodeLookupAnswer(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    LookupAnswer answer;
    for (auto [key, target] :
         {std::pair{"syncedLyrics", &answer.syncedLyrics}, std::pair{"plainLyrics", &answer.plainLyrics}}) {
        auto member = json.find(key);
        if (member == json.end() || member->is_null()) continue;
        if (!member->is_string()) return std::nullopt;
        *target = member->get<std::string>();
    }
    if (auto member = json.find("instrumental"); member != json.end() && !member->is_null()) {
        if (!member->is_boolean()) return std::nullopt;
        answer.instrumental = member->get<bool>();
    }
    return answer;
}

std::string lookupText(const LookupAnswer& answer) {
    if (answer.syncedLyrics && !answer.syncedLyrics->empty()) return *answer.syncedLyrics;
    return answer.plainLyrics.value_or(std::string());
}

std::optional<std::string> importedText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    size_t i = 0;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < bytes.size()) {
        const unsigned char c = byte(i);
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c == 0xE0)
            length = 3, low = 0xA0;
        else if (c == 0xED)
            length = 3, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            length = 3;
        else if (c == 0xF0)
            length = 4, low = 0x90;
        else if (c == 0xF4)
            length = 4, high = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3)
            length = 4;
        else
            return std::nullopt;
        if (i + length > bytes.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = byte(i + k);
            const unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
            if (next < min || next > max) return std::nullopt;
        }
        i += length;
    }
    return std::string(bytes);
}

}  // namespace LyricsSupport

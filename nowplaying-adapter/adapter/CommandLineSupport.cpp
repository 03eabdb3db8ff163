#include "nowplaying-adapter/adapter/CommandLineSupport.h"

#include "nowplaying-adapter/adapter/Utf8Support.h"
#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace CommandLineSupport {

namespace {

bool isTrimmed(char32_t c) { return Utf8Support::isSpace(c) || Utf8Support::isNewline(c); }

constexpr std::pair<std::string_view, int32_t> kCommands[] = {
    {"play", MediaRemoteNames::kCommandPlay},
    {"pause", MediaRemoteNames::kCommandPause},
    {"toggle", MediaRemoteNames::kCommandTogglePlayPause},
    {"next", MediaRemoteNames::kCommandNextTrack},
    {"previous", MediaRemoteNames::kCommandPreviousTrack},
    {"shuffle", MediaRemoteNames::kCommandAdvanceShuffleMode},
    {"repeat", MediaRemoteNames::kCommandAdvanceRepeatMode},
    {"like", MediaRemoteNames::kCommandLikeTrack},
};

}  // namespace

std::string_view trimmed(std::string_view utf8) {
    std::size_t begin = 0;
    std::size_t end = utf8.size();
    while (begin < end) {
        auto cp = Utf8Support::decodeAt(utf8, begin);
        if (!isTrimmed(cp.value)) break;
        begin += cp.length;
    }
    while (end > begin) {
        auto cp = Utf8Support::decodeBefore(utf8, end);
        if (!isTrimmed(cp.value)) break;
        end -= cp.length;
    }
    return utf8.substr(begin, end - begin);
}

std::vector<std::string_view> words(std::string_view utf8) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto cp = Utf8Support::decodeAt(utf8, i);
        if (Utf8Support::isSpace(cp.value)) {
            out.push_back(utf8.substr(start, i - start));
            start = i + cp.length;
        }
        i += cp.length;
    }
    out.push_back(utf8.substr(start));
    return out;
}

std::optional<double> decimalNumber(std::string_view word) {
    // from_chars takes no leading "+"; a sign must still be followed by the number.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (word.empty() || word.front() == '-' || word.front() == '+') return std::nullopt;
    }
    if (word.empty()) return std::nullopt;
    // Only decimal digits may start the number: "inf", "nan" and the like are not numbers here.
    const std::size_t first = word.front() == '-' ? 1 : 0;
    if (first >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[first])) || word[first] == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    if (error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

Command parse(std::string_view utf8) {
    const auto parts = words(utf8);
    const std::string_view word = parts.front();
    if (word == "seek") {
        if (parts.size() < 2) return {};
        auto seconds = decimalNumber(parts[1]);
        if (!seconds || *seconds < 0) return {};
        // Negative zero counts as zero.
        return {Command::Kind::seek, 0, *seconds == 0 ? 0.0 : *seconds};
    }
    for (const auto& [name, number] : kCommands)
        if (word == name) return {Command::Kind::send, number, 0};
    return {};
}

}  // namespace CommandLineSupport

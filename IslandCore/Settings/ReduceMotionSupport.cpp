#include "IslandCore/Settings/ReduceMotionSupport.h"

#include <charconv>

namespace ReduceMotionSupport {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<bool> fromGSettings(std::string_view output) {
    const std::string_view value = trimmed(output);
    if (value == "false") return true;
    if (value == "true") return false;
    return std::nullopt;
}

std::optional<bool> fromGSettingsMonitor(std::string_view line) {
    constexpr std::string_view key = "enable-animations:";
    line = trimmed(line);
    if (line.substr(0, key.size()) != key) return std::nullopt;
    return fromGSettings(line.substr(key.size()));
}

std::optional<bool> fromKdeGlobals(std::string_view contents) {
    bool inKde = false;
    std::optional<bool> answer;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        const std::string_view line = trimmed(contents.substr(0, end));
        contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inKde = line == "[KDE]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inKde || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "AnimationDurationFactor")
            continue;
        const std::string_view value = trimmed(line.substr(equals + 1));
        double factor = 1;
        const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
        if (error != std::errc() || ptr != value.data() + value.size()) continue;
        answer = factor == 0;
    }
    return answer;
}

}  // namespace ReduceMotionSupport

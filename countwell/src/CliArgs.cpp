#include "countwell/src/CliArgs.h"

#include "countwell/tallyloom-core/core/Utf8.h"

#include <array>
#include <limits>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kLiveTools{"claude", "codex", "antigravity"};

// Digits only, with the sign already removed; none on overflow of `limit`.
std::optional<uint64_t> parse_digits(std::string_view digits, uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<uint64_t> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return parse_digits(text, std::numeric_limits<uint64_t>::max());
}

std::optional<int64_t> parse_signed(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const uint64_t magnitude_limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    const auto magnitude = parse_digits(text, magnitude_limit);
    if (!magnitude) return std::nullopt;
    if (negative) return static_cast<int64_t>(0 - *magnitude);  // two's complement; -2^63 included
    return static_cast<int64_t>(*magnitude);
}

// The --live list, or the first piece that is not a live tool name.
std::variant<std::vector<std::string>, std::string> parse_live(std::string_view value) {
    std::vector<std::string> tools;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        const std::string_view piece = tallyloom::Utf8::trim(
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) {
            bool known = false;
            for (auto name : kLiveTools) known = known || piece == name;
            if (!known) return std::string(piece);
            tools.emplace_back(piece);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return tools;
}

}  // namespace

std::variant<CliArgs, CliUsageError> parse_cli_args(int argc, const char* const* argv) {
    const auto arg = [&](int i) -> std::variant<std::string_view, CliUsageError> {
        std::string_view text(argv[i]);
        if (tallyloom::Utf8::lossy(text) != text)  // ill-formed UTF-8
            return CliUsageError{"argument is not valid UTF-8: " + tallyloom::Utf8::lossy(text)};
        return text;
    };

    if (argc < 2) return CliUsageError{"missing command (snapshot | watch | --version)"};
    CliArgs args;
    {
        auto command = arg(1);
        if (auto* error = std::get_if<CliUsageError>(&command)) return *error;
        args.command = std::string(std::get<std::string_view>(command));
    }
    for (int i = 2; i < argc; i += 2) {
        auto flagArg = arg(i);
        if (auto* error = std::get_if<CliUsageError>(&flagArg)) return *error;
        const std::string_view flag = std::get<std::string_view>(flagArg);
        if (i + 1 >= argc) return CliUsageError{std::string(flag) + " needs a value"};
        auto valueArg = arg(i + 1);
        if (auto* error = std::get_if<CliUsageError>(&valueArg)) return *error;
        const std::string_view value = std::get<std::string_view>(valueArg);

        if (flag == "--db") {
            args.db = std::string(value);
        } else if (flag == "--period") {
            args.period = std::string(value);
        } else if (flag == "--interval") {
            const auto seconds = parse_unsigned(value);
            if (!seconds) return CliUsageError{"bad --interval"};
            args.interval_s = *seconds;
        } else if (flag == "--live") {
            auto tools = parse_live(value);
            if (auto* bad = std::get_if<std::string>(&tools)) return CliUsageError{"unknown --live tool " + *bad};
            args.live_tools = std::move(std::get<std::vector<std::string>>(tools));
        } else if (flag == "--live-minutes") {
            const auto minutes = parse_signed(value);
            if (!minutes) return CliUsageError{"bad --live-minutes"};
            args.live_minutes = *minutes;
        } else {
            return CliUsageError{"unknown flag " + std::string(flag)};
        }
    }
    return args;
}

#include "IslandCore/Foundation/KeyCombo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

const std::array<std::pair<std::uint32_t, std::string_view>, 68> KeyCombo::keyNames{{
    {0, "A"},       {1, "S"},        {2, "D"},        {3, "F"},        {4, "H"},        {5, "G"},       {6, "Z"},
    {7, "X"},       {8, "C"},        {9, "V"},        {11, "B"},       {12, "Q"},       {13, "W"},      {14, "E"},
    {15, "R"},      {16, "Y"},       {17, "T"},       {18, "1"},       {19, "2"},       {20, "3"},      {21, "4"},
    {22, "6"},      {23, "5"},       {24, "="},       {25, "9"},       {26, "7"},       {27, "-"},      {28, "8"},
    {29, "0"},      {30, "]"},       {31, "O"},       {32, "U"},       {33, "["},       {34, "I"},      {35, "P"},
    {36, "\u21A9"}, {37, "L"},       {38, "J"},       {39, "'"},       {40, "K"},       {41, ";"},      {42, "\\"},
    {43, ","},      {44, "/"},       {45, "N"},       {46, "M"},       {47, "."},       {48, "\u21E5"}, {49, "Space"},
    {50, "`"},      {51, "\u232B"},  {53, "\u238B"},  {96, "F5"},      {97, "F6"},      {98, "F7"},     {99, "F3"},
    {100, "F8"},    {101, "F9"},     {103, "F11"},    {109, "F10"},    {111, "F12"},    {118, "F4"},    {120, "F2"},
    {122, "F1"},    {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"},
}};

std::optional<std::string_view> KeyCombo::keyName(std::uint32_t keyCode) {
    auto it = std::lower_bound(keyNames.begin(), keyNames.end(), keyCode,
                               [](const auto& entry, std::uint32_t code) { return entry.first < code; });
    if (it == keyNames.end() || it->first != keyCode) return std::nullopt;
    return it->second;
}

bool KeyCombo::isValidGlobal() const {
    constexpr std::uint64_t required = Modifiers::control | Modifiers::option | Modifiers::command;
    return (modifiers.rawValue & required) != 0 && keyName(keyCode).has_value();
}

std::string KeyCombo::displayString() const {
    std::string out;
    if (modifiers.contains(Modifiers::control)) out += "\u2303";
    if (modifiers.contains(Modifiers::option)) out += "\u2325";
    if (modifiers.contains(Modifiers::shift)) out += "\u21E7";
    if (modifiers.contains(Modifiers::command)) out += "\u2318";
    out += keyName(keyCode).value_or("?");
    return out;
}

std::string KeyCombo::linuxDisplayString() const {
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"\u21A9", "Return"}, {"\u21E5", "Tab"},   {"\u232B", "Backspace"}, {"\u238B", "Escape"},
        {"\u2190", "Left"},   {"\u2192", "Right"}, {"\u2193", "Down"},      {"\u2191", "Up"},
    };
    std::string out;
    if (modifiers.contains(Modifiers::control)) out += "Ctrl+";
    if (modifiers.contains(Modifiers::option)) out += "Alt+";
    if (modifiers.contains(Modifiers::shift)) out += "Shift+";
    if (modifiers.contains(Modifiers::command)) out += "Super+";
    std::string_view key = keyName(keyCode).value_or("?");
    for (const auto& [glyph, word] : kWords)
        if (key == glyph) key = word;
    out += key;
    return out;
}

nlohmann::json KeyCombo::toJson() const {
    return nlohmann::json{{"keyCode", keyCode}, {"modifiers", modifiers.rawValue}};
}

namespace {

// A JSON number that is a whole number within [0, max]; a real counts when it is exactly whole.
std::optional<std::uint64_t> wholeNumber(const nlohmann::json& value, std::uint64_t max) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n <= max ? std::optional(n) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= 0 && std::uint64_t(n) <= max ? std::optional(std::uint64_t(n)) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^64 itself is not representable, hence the strict bound.
        if (!std::isfinite(d) || d < 0 || d >= 18446744073709551616.0 || d != std::floor(d)) return std::nullopt;
        const auto n = static_cast<std::uint64_t>(d);
        return n <= max ? std::optional(n) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyCombo> KeyCombo::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto code = json.find("keyCode");
    auto mods = json.find("modifiers");
    if (code == json.end() || mods == json.end()) return std::nullopt;
    auto keyCode = wholeNumber(*code, std::numeric_limits<std::uint32_t>::max());
    auto raw = wholeNumber(*mods, std::numeric_limits<std::uint64_t>::max());
    if (!keyCode || !raw) return std::nullopt;
    return KeyCombo{static_cast<std::uint32_t>(*keyCode), Modifiers{*raw}};
}

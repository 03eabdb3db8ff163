#include "nowplaying-adapter/adapter/JsonLine.h"

#include "nowplaying-adapter/adapter/Utf8Support.h"

#include <charconv>
#include <cmath>

JsonLine& JsonLine::add(std::string key, bool value) {
    fields_.push_back({std::move(key), value});
    return *this;
}

JsonLine& JsonLine::add(std::string key, int64_t value) {
    fields_.push_back({std::move(key), value});
    return *this;
}

JsonLine& JsonLine::add(std::string key, double value) {
    fields_.push_back({std::move(key), value});
    return *this;
}

JsonLine& JsonLine::add(std::string key, std::string value) {
    fields_.push_back({std::move(key), std::move(value)});
    return *this;
}

const JsonField* JsonLine::find(std::string_view key) const {
    for (const auto& field : fields_)
        if (field.key == key) return &field;
    return nullptr;
}

bool JsonLine::appendString(std::string& out, std::string_view utf8) {
    if (!Utf8Support::isValid(utf8)) return false;
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return true;
}

bool JsonLine::appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) return false;
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back
    // to exactly this double, independent of the process locale.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return false;
    out.append(buffer, end);
    return true;
}

std::optional<std::string> JsonLine::serialised() const {
    std::string out;
    out.push_back('{');
    bool first = true;
    for (const auto& field : fields_) {
        if (!first) out.push_back(',');
        first = false;
        if (!appendString(out, field.key)) return std::nullopt;
        out.push_back(':');
        bool ok = true;
        if (const auto* b = std::get_if<bool>(&field.value)) {
            out += *b ? "true" : "false";
        } else if (const auto* i = std::get_if<int64_t>(&field.value)) {
            char buffer[24];
            auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *i);
            out.append(buffer, end);
        } else if (const auto* d = std::get_if<double>(&field.value)) {
            ok = appendDouble(out, *d);
        } else {
            ok = appendString(out, std::get<std::string>(field.value));
        }
        if (!ok) return std::nullopt;
    }
    out.push_back('}');
    return out;
}

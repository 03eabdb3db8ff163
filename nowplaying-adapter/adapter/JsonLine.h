#pragma once

// Compact JSON objects for the adapter's output lines. Keys keep the order in
// which they were added; the solidus is escaped as "\/"; doubles are written
// in the shortest form that reads back to the same value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct JsonField {
    std::string key;
    std::variant<bool, int64_t, double, std::string> value;
};

class JsonLine {
public:
    JsonLine& add(std::string key, bool value);
    JsonLine& add(std::string key, int64_t value);
    JsonLine& add(std::string key, double value);
    JsonLine& add(std::string key, std::string value);
    JsonLine& add(std::string key, const char* value) { return add(std::move(key), std::string(value)); }

    const std::vector<JsonField>& fields() const { return fields_; }
    const JsonField* find(std::string_view key) const;

    // The object as one line without its line feed; none when it cannot be
    // written (a string that is not UTF-8, a number that is not finite).
    std::optional<std::string> serialised() const;

    // Written in place of a line that cannot be serialised.
    static constexpr std::string_view kEncodeFailed = R"({"v":1,"type":"error","message":"encode failed"})";

    static bool appendString(std::string& out, std::string_view utf8);
    static bool appendDouble(std::string& out, double value);

private:
    std::vector<JsonField> fields_;
};

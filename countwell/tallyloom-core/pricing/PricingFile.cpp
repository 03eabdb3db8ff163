#include "countwell/tallyloom-core/pricing/PricingFile.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <stdexcept>

namespace tallyloom {
namespace {

using nlohmann::json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the text and rejects an object that names a key twice (the plain
// parser would silently keep the last value).
json parseRejectingDuplicateKeys(std::string_view text) {
    std::vector<std::set<std::string>> openObjects;
    const json::parser_callback_t callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start: openObjects.emplace_back(); break;
        case json::parse_event_t::object_end:
            if (!openObjects.empty()) openObjects.pop_back();
            break;
        case json::parse_event_t::key:
            if (!openObjects.empty() && !openObjects.back().insert(parsed.get<std::string>()).second)
                throw ReadError("duplicate key `" + parsed.get<std::string>() + "`");
            break;
        default: break;
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), callback);
    } catch (const json::exception& e) {
        // nlohmann's parse messages carry the line and column of the fault.
        throw ReadError(e.what());
    }
}

std::string typeName(const json& value) {
    if (value.is_number_unsigned() || value.is_number_integer()) return "integer";
    if (value.is_number_float()) return "floating point";
    return value.type_name();
}

class Reader {
public:
    Reader(const json& object, std::string path) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) fail("", "expected an object, got " + typeName(object_));
    }

    const json* optional(const char* key) const {
        const auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }

    const json& required(const char* key) const {
        const json* value = optional(key);
        if (!value) fail("", std::string("missing field `") + key + "`");
        return *value;
    }

    std::string text(const char* key, const json& value) const {
        if (!value.is_string()) fail(key, "expected a string, got " + typeName(value));
        return value.get<std::string>();
    }

    double number(const char* key, const json& value) const {
        if (!value.is_number()) fail(key, "expected a number, got " + typeName(value));
        return value.get<double>();
    }

    uint64_t unsignedInteger(const char* key, const json& value, uint64_t max) const {
        if (!value.is_number_unsigned()) fail(key, "expected a non-negative integer, got " + typeName(value));
        const uint64_t v = value.get<uint64_t>();
        if (v > max) fail(key, "integer " + std::to_string(v) + " out of range, at most " + std::to_string(max));
        return v;
    }

    std::optional<double> optionalNumber(const char* key) const {
        const json* value = optional(key);
        if (!value) return std::nullopt;
        return number(key, *value);
    }

    std::optional<std::string> optionalText(const char* key) const {
        const json* value = optional(key);
        if (!value) return std::nullopt;
        return text(key, *value);
    }

    std::vector<std::string> textList(const char* key) const {
        std::vector<std::string> out;
        const json* value = optional(key);
        if (!value) return out;
        if (!value->is_array()) fail(key, "expected a list, got " + typeName(*value));
        for (const json& item : *value) out.push_back(text(key, item));
        return out;
    }

    template <typename T, typename Convert>
    std::unordered_map<std::string, T> map(const char* key, Convert convert) const {
        std::unordered_map<std::string, T> out;
        const json* value = optional(key);
        if (!value) return out;
        if (!value->is_object()) fail(key, "expected an object, got " + typeName(*value));
        for (const auto& [name, item] : value->items()) out.emplace(name, convert(key, item));
        return out;
    }

    std::string childPath(const std::string& child) const { return path_.empty() ? child : path_ + "." + child; }

    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        const std::string where = key.empty() ? path_ : childPath(key);
        throw ReadError(where.empty() ? what : where + ": " + what);
    }

private:
    const json& object_;
    std::string path_;
};

TokenPrices readTokenPrices(const Reader& r) {
    TokenPrices p;
    p.input = r.number("input", r.required("input"));
    p.output = r.number("output", r.required("output"));
    p.cache_read = r.optionalNumber("cache_read");
    p.cache_write_5m = r.optionalNumber("cache_write_5m");
    p.cache_write_1h = r.optionalNumber("cache_write_1h");
    return p;
}

OffPeak readOffPeak(const json& value, const std::string& path) {
    const Reader r(value, path);
    OffPeak off_peak;
    off_peak.multiplier = r.number("multiplier", r.required("multiplier"));
    const json& hours = r.required("peak_hours_utc");
    if (!hours.is_array()) r.fail("peak_hours_utc", "expected a list, got " + typeName(hours));
    for (const json& pair : hours) {
        if (!pair.is_array() || pair.size() != 2) r.fail("peak_hours_utc", "expected a list of two hours");
        const auto start = static_cast<uint8_t>(r.unsignedInteger("peak_hours_utc", pair[0], 255));
        const auto end = static_cast<uint8_t>(r.unsignedInteger("peak_hours_utc", pair[1], 255));
        off_peak.peak_hours_utc.emplace_back(start, end);
    }
    return off_peak;
}

ModelPrice readModel(const json& value, const std::string& path) {
    const Reader r(value, path);
    ModelPrice m;
    m.id = r.text("id", r.required("id"));
    m.provider = r.text("provider", r.required("provider"));
    m.aliases = r.textList("aliases");
    m.prices = readTokenPrices(r);
    if (const json* lc = r.optional("long_context")) {
        const Reader lcReader(*lc, r.childPath("long_context"));
        LongContext long_context;
        long_context.threshold =
            lcReader.unsignedInteger("threshold", lcReader.required("threshold"), std::numeric_limits<uint64_t>::max());
        long_context.prices = readTokenPrices(lcReader);
        m.long_context = long_context;
    }
    const auto factor = [&](const char* key, const json& item) { return r.number(key, item); };
    m.speed_multipliers = r.map<double>("speed_multipliers", factor);
    m.geo_multipliers = r.map<double>("geo_multipliers", factor);
    m.web_search_per_1k = r.optionalNumber("web_search_per_1k");
    if (const json* op = r.optional("off_peak")) m.off_peak = readOffPeak(*op, r.childPath("off_peak"));
    m.verified_at = r.optionalText("verified_at");
    m.notes = r.optionalText("notes");
    return m;
}

PricingFile readFile(const json& document) {
    const Reader r(document, "");
    PricingFile file;
    file.schema_version = static_cast<uint32_t>(
        r.unsignedInteger("schema_version", r.required("schema_version"), std::numeric_limits<uint32_t>::max()));
    file.updated_at = r.text("updated_at", r.required("updated_at"));
    if (auto currency = r.optionalText("currency")) file.currency = *currency;
    if (auto unit = r.optionalText("unit")) file.unit = *unit;
    file.sources = r.map<std::string>("sources", [&](const char* key, const json& item) { return r.text(key, item); });
    file.notes = r.textList("notes");

    const json& models = r.required("models");
    if (!models.is_array()) r.fail("models", "expected a list, got " + typeName(models));
    for (size_t i = 0; i < models.size(); ++i)
        file.models.push_back(readModel(models[i], "models[" + std::to_string(i) + "]"));

    if (const json* aliases = r.optional("user_aliases")) {
        if (!aliases->is_object()) r.fail("user_aliases", "expected an object, got " + typeName(*aliases));
        // The parsed object keeps its members in byte order of their names, so
        // aliases are scanned in that fixed order.
        for (const auto& [name, target] : aliases->items())
            file.user_aliases.emplace_back(name, r.text("user_aliases", target));
    }
    return file;
}

}  // namespace

std::variant<PricingFile, PricingError> load_pricing(std::string_view text) {
    try {
        return readFile(parseRejectingDuplicateKeys(text));
    } catch (const ReadError& e) {
        return PricingError::parse(e.what());
    }
}

}  // namespace tallyloom

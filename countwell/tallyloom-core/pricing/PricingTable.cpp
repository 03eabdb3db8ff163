#include "countwell/tallyloom-core/pricing/PricingTable.h"

#include "countwell/tallyloom-core/pricing/BundledPricing.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/pricing/PricingTextSupport.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace tallyloom {
namespace {

using PricingTextSupport::ascii_lower;

// Shortest decimal form that reads back to the same value.
std::string shortest(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<PricingError> checkPrice(const std::string& label, double value) {
    if (std::isfinite(value) && !(value < 0)) return std::nullopt;
    return PricingError::invalid(label + " must be a finite non-negative number, got " + shortest(value));
}

std::optional<PricingError> checkModelPrices(const std::string& label, const TokenPrices& p) {
    if (auto e = checkPrice(label + ".input", p.input)) return e;
    if (auto e = checkPrice(label + ".output", p.output)) return e;
    const std::pair<const char*, const std::optional<double>*> optional[] = {
        {"cache_read", &p.cache_read}, {"cache_write_5m", &p.cache_write_5m}, {"cache_write_1h", &p.cache_write_1h}};
    for (const auto& [key, price] : optional)
        if (*price)
            if (auto e = checkPrice(label + "." + key, **price)) return e;
    return std::nullopt;
}

std::optional<PricingError> checkModel(const ModelPrice& m, std::unordered_set<std::string>& seen) {
    const std::string label(Utf8::trim(m.id));
    if (label.empty()) return PricingError::invalid("model with an empty id");

    const auto remember = [&](const std::string& name) -> std::optional<PricingError> {
        if (!seen.insert(ascii_lower(name)).second) return PricingError::invalid(name + " names more than one model");
        return std::nullopt;
    };
    if (auto e = remember(m.id)) return e;
    for (const std::string& alias : m.aliases)
        if (auto e = remember(alias)) return e;

    if (auto e = checkModelPrices(label, m.prices)) return e;
    if (m.long_context)
        if (auto e = checkModelPrices(label + ".long_context", m.long_context->prices)) return e;
    for (const auto* factors : {&m.speed_multipliers, &m.geo_multipliers})
        for (const auto& [key, factor] : *factors)
            if (auto e = checkPrice(label + " multiplier " + key, factor)) return e;
    if (m.web_search_per_1k)
        if (auto e = checkPrice(label + ".web_search_per_1k", *m.web_search_per_1k)) return e;
    if (m.off_peak) {
        if (auto e = checkPrice(label + ".off_peak.multiplier", m.off_peak->multiplier)) return e;
        for (const auto& [start, end] : m.off_peak->peak_hours_utc)
            if (!(start < end && end <= 24))
                return PricingError::invalid(label + ".off_peak hours must be [start, end) within 0..24");
    }
    return std::nullopt;
}

}  // namespace

std::optional<PricingError> validate_pricing(const PricingFile& file) {
    if (file.schema_version != 1) return PricingError::schema(file.schema_version);
    if (file.currency != "USD") return PricingError::invalid("currency must be USD, got " + file.currency);
    if (file.unit != "per_million_tokens")
        return PricingError::invalid("unit must be per_million_tokens, got " + file.unit);

    std::unordered_set<std::string> seen;
    for (const ModelPrice& model : file.models)
        if (auto e = checkModel(model, seen)) return e;

    for (const auto& [alias, target] : file.user_aliases)
        if (!seen.contains(ascii_lower(target)))
            return PricingError::invalid("user alias " + alias + " points to unknown model " + target);
    return std::nullopt;
}

PricingTable::PricingTable(PricingFile file) : file_(std::move(file)) {
    for (size_t i = 0; i < file_.models.size(); ++i) {
        index_.emplace(ascii_lower(file_.models[i].id), i);
        for (const std::string& alias : file_.models[i].aliases) index_.emplace(ascii_lower(alias), i);
    }
}

std::variant<PricingTable, PricingError> PricingTable::from_file(PricingFile file) {
    if (auto error = validate_pricing(file)) return *error;
    return PricingTable(std::move(file));
}

std::variant<PricingTable, PricingError> PricingTable::from_text(std::string_view text) {
    auto read = load_pricing(text);
    if (auto* error = std::get_if<PricingError>(&read)) return *error;
    return from_file(std::move(std::get<PricingFile>(read)));
}

std::string PricingTable::failure_message(const PricingError& error) {
    return "bundled pricing.json is valid: " + error.debugString();
}

PricingTable PricingTable::load_or_exit(std::string_view text) {
    auto built = from_text(text);
    if (auto* error = std::get_if<PricingError>(&built)) {
        const std::string message = failure_message(*error) + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(stderr);
        std::exit(kDefectivePricingExitStatus);
    }
    return std::move(std::get<PricingTable>(built));
}

PricingTable PricingTable::load_bundled() { return load_or_exit(bundled_pricing_text()); }

std::string PricingTable::bundled_updated_at() {
    const std::string_view text = bundled_pricing_text();
    const auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object()) return {};
    const auto it = document.find("updated_at");
    return it != document.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const ModelPrice* PricingTable::lookup_name(std::string_view key) const {
    if (const auto it = index_.find(std::string(key)); it != index_.end()) return &file_.models[it->second];
    for (const auto& [alias, target] : file_.user_aliases) {
        if (!PricingTextSupport::equals_ignoring_ascii_case(alias, key)) continue;
        const auto it = index_.find(ascii_lower(target));
        return it == index_.end() ? nullptr : &file_.models[it->second];
    }
    return nullptr;
}

std::optional<size_t> PricingTable::strip_date_suffix(std::string_view key) {
    const size_t dash = key.rfind('-');
    if (dash == std::string_view::npos || key.size() - dash - 1 != 8) return std::nullopt;
    for (size_t i = dash + 1; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return std::nullopt;
    return dash;
}

const ModelPrice* PricingTable::find(std::string_view modelName) const {
    const std::string key = ascii_lower(Utf8::trim(modelName));
    if (const ModelPrice* found = lookup_name(key)) return found;
    if (const auto stem = strip_date_suffix(key)) return lookup_name(std::string_view(key).substr(0, *stem));
    return nullptr;
}

}  // namespace tallyloom

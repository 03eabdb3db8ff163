#pragma once

#include "countwell/tallyloom-core/pricing/ModelPrice.h"
#include "countwell/tallyloom-core/pricing/PricingError.h"
#include "countwell/tallyloom-core/pricing/PricingFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace tallyloom {

// Status the process exits with when the built-in table is defective.
inline constexpr int kDefectivePricingExitStatus = 101;

// Checks the values of a table that load_pricing read; the first failure wins.
std::optional<PricingError> validate_pricing(const PricingFile& file);

// The validated price table with its name index. Immutable once built.
class PricingTable {
public:
    // Reads, validates and indexes a document.
    static std::variant<PricingTable, PricingError> from_text(std::string_view text);
    static std::variant<PricingTable, PricingError> from_file(PricingFile file);

    // The built-in table. A defective one is a programming error: it writes
    // "bundled pricing.json is valid: <error>" to standard error and exits
    // with status 101. Called once by the entry before any command runs.
    static PricingTable load_bundled();
    // The same for any text, so the failure path can be exercised.
    static PricingTable load_or_exit(std::string_view text);
    // The message load_bundled writes for an error.
    static std::string failure_message(const PricingError& error);

    // `updated_at` of the built-in table, read again from its text; empty
    // when the text cannot be read.
    static std::string bundled_updated_at();

    // The prices of a model by the name a log recorded: surrounding white
    // space and ASCII letter case are forgiven, then a trailing "-YYYYMMDD".
    // Null when the model has no price.
    const ModelPrice* find(std::string_view modelName) const;
    // Index, then user aliases, for an already normalised name.
    const ModelPrice* lookup_name(std::string_view key) const;
    // Length of `key` without a trailing "-" plus eight ASCII digits, if it has one.
    static std::optional<size_t> strip_date_suffix(std::string_view key);

    const PricingFile& file() const { return file_; }

private:
    explicit PricingTable(PricingFile file);

    PricingFile file_;
    std::unordered_map<std::string, size_t> index_;  // lower-cased id or alias -> position in models
};

}  // namespace tallyloom

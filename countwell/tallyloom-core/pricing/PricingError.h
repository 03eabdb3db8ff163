#pragma once

#include <cstdint>
#include <string>

namespace tallyloom {

// Why a price table was rejected.
struct PricingError {
    enum class Kind { Parse, Schema, Invalid };

    Kind kind = Kind::Parse;
    std::string message;  // Parse: the reader's message; Invalid: the validation message
    uint32_t schema_version = 0;  // Schema: the version found

    static PricingError parse(std::string message) { return {Kind::Parse, std::move(message), 0}; }
    static PricingError schema(uint32_t version) { return {Kind::Schema, {}, version}; }
    static PricingError invalid(std::string message) { return {Kind::Invalid, std::move(message), 0}; }

    // The kind's name with what it carries in parentheses:
    // Parse(...), Schema(2), Invalid("...") with the message quoted.
    std::string debugString() const;
};

}  // namespace tallyloom

#include "countwell/tallyloom-core/pricing/PricingError.h"

namespace tallyloom {

std::string PricingError::debugString() const {
    switch (kind) {
    case Kind::Parse: return "Parse(" + message + ")";
    case Kind::Schema: return "Schema(" + std::to_string(schema_version) + ")";
    case Kind::Invalid: {
        std::string out = "Invalid(\"";
        for (char c : message) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\")";
    }
    }
    return {};
}

}  // namespace tallyloom

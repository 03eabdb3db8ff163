#pragma once

// Whose plan a limit reading belongs to.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom {

enum class Provider : uint8_t { anthropic, openai, google };

inline constexpr Provider kAllProviders[] = {Provider::anthropic, Provider::openai, Provider::google};

constexpr std::string_view toString(Provider provider) {
    switch (provider) {
    case Provider::anthropic: return "anthropic";
    case Provider::openai: return "openai";
    case Provider::google: return "google";
    }
    return "anthropic";
}

// Exact, case-sensitive match of the whole text; anything else is none.
constexpr std::optional<Provider> providerFromString(std::string_view text) {
    for (Provider provider : kAllProviders)
        if (toString(provider) == text) return provider;
    return std::nullopt;
}

}  // namespace tallyloom

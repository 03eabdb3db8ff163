#include "Services/API/APITokens.h"

#include "IslandCore/API/APITokenSupport.h"
#include "Platform/Crypto.h"

namespace APITokens {

RandomSource systemRandom() {
    return [](std::span<uint8_t> bytes) { return Crypto::randomBytes(bytes); };
}

std::optional<std::string> make(const RandomSource& random) {
    std::array<uint8_t, APITokenSupport::randomByteCount> bytes{};
    if (!random || !random(bytes)) return std::nullopt;
    return APITokenSupport::token(bytes);
}

std::string hash(std::string_view token) { return Crypto::sha256Hex(token); }

const APIClient* client(const std::optional<std::string>& token, const std::vector<APIClient>& clients) {
    if (!token || !APITokenSupport::hasPrefix(*token)) return nullptr;
    const std::string digest = hash(*token);
    for (const APIClient& candidate : clients)
        if (candidate.tokenHash == digest) return &candidate;
    return nullptr;
}

}  // namespace APITokens

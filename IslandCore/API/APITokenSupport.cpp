#include "IslandCore/API/APITokenSupport.h"

#include "IslandCore/Foundation/Base64.h"

namespace APITokenSupport {

std::string token(const std::array<uint8_t, randomByteCount>& bytes) {
    std::string text = Base64::encode(bytes);
    // RFC 4648 section 5: "-" and "_" for "+" and "/", no padding.
    std::string out(prefix);
    for (char c : text) {
        if (c == '=') break;
        out += c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return out;
}

bool hasPrefix(std::string_view text) { return text.starts_with(prefix); }

}  // namespace APITokenSupport

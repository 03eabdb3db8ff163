#pragma once

// Properties every outcome of HTTPSupport::parse must have, whatever the
// bytes. Shared by the libFuzzer target (tests/fuzz) and the unit test that
// replays its committed corpus.

#include "IslandCore/API/HTTPSupport.h"

#include <charconv>
#include <string>
#include <string_view>

namespace HTTPParserProperties {

// The first broken property for `input`, or "" when all hold:
// - a complete request's body is exactly its content-length (0 without the
//   header), and never more than HTTPSupport::maxBodyBytes;
// - bytes appended after a complete request change nothing;
// - parsing is deterministic.
inline std::string fault(std::string_view input) {
    const HTTPParseResult result = HTTPSupport::parse(input);
    if (!(HTTPSupport::parse(input) == result)) return "two parses of the same bytes differ";
    const HTTPRequest* request = result.request();
    if (!request) return "";

    long long length = 0;
    if (const std::string* header = request->header("content-length")) {
        std::string_view digits = *header;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        if (error != std::errc{} || end != digits.data() + digits.size())
            return "a complete request with an unreadable content-length \"" + *header + "\"";
    }
    if (length < 0 || length > HTTPSupport::maxBodyBytes) return "a complete request with a body length out of range";
    if (request->body.size() != static_cast<size_t>(length)) return "the body is not content-length bytes long";

    for (std::string_view tail : {std::string_view("GET /v1 HTTP/1.1\r\n\r\n"), std::string_view("\r\n\r\n\xff", 5),
                                  std::string_view("\0x", 2)}) {
        std::string longer(input);
        longer.append(tail);
        if (!(HTTPSupport::parse(longer) == result)) return "appended bytes changed a complete request";
    }
    return "";
}

}  // namespace HTTPParserProperties

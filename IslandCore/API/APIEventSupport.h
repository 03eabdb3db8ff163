#pragma once

// The wire form of the local API's event streams (server-sent events): the
// head that opens a stream, each event, and the keep-alive comment. The head
// uses CR LF; event lines end in LF only.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace APIEventSupport {

// "HTTP/1.1 200 OK" with the event-stream type, no length, keep-alive, and
// the first comment ": connected" (114 bytes).
inline constexpr std::string_view streamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n"
    ": connected\n\n";

inline constexpr std::string_view keepAlive = ": keep-alive\n\n";

// "event: <name>\ndata: <compact JSON, keys sorted, "/" as "\/">\n\n"; none
// when the payload cannot be written.
std::optional<std::string> event(std::string_view name, const nlohmann::json& payload);

}  // namespace APIEventSupport

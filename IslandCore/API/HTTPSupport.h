#pragma once

// The stateless HTTP/1.1 layer of the local API: reading a request out of the
// bytes received so far on a connection, building JSON responses, and the two
// origin tests of the router. One request per connection: every response
// announces that the connection closes. No keep-alive, pipelining, chunked
// coding or compression.
//
//   auto result = HTTPSupport::parse(buffer);
//   if (auto* request = std::get_if<HTTPRequest>(&result.value)) ...
//   std::string bytes = HTTPSupport::response(201, "{}");

#include "IslandCore/API/HTTPRequest.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

// The outcome of one parse attempt.
struct HTTPParseResult {
    // More bytes are needed.
    struct Incomplete {
        friend bool operator==(const Incomplete&, const Incomplete&) = default;
    };
    // The bytes can never form a request; `reason` is one of "headers too
    // large", "bad encoding", "bad request line", "bad header" and "bad
    // content length".
    struct Invalid {
        std::string reason;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };

    std::variant<Incomplete, Invalid, HTTPRequest> value;

    bool isIncomplete() const { return std::holds_alternative<Incomplete>(value); }
    const HTTPRequest* request() const { return std::get_if<HTTPRequest>(&value); }
    const Invalid* invalid() const { return std::get_if<Invalid>(&value); }

    friend bool operator==(const HTTPParseResult&, const HTTPParseResult&) = default;
};

namespace HTTPSupport {

// Largest buffer that may still be waiting for the blank line after the head.
inline constexpr size_t maxHeaderBytes = 16384;
// Largest accepted body.
inline constexpr int64_t maxBodyBytes = 262144;

// Parses the whole buffer received so far. Bytes after the body are ignored.
// The same bytes always give the same result.
HTTPParseResult parse(std::string_view buffer);

// The complete response: status line, JSON content type, length,
// "Connection: close", "Cache-Control: no-store", the extra fields, a blank
// line and the body.
std::string response(int status, std::string_view json, const std::map<std::string, std::string>& extraHeaders = {});

// The reason phrase of a status ("Error" for any status without its own).
std::string_view reason(int status);

// Whether a web page sent the request: it carries "origin" (any value), or
// "sec-fetch-site" with a value other than exactly "none".
bool isFromBrowser(const HTTPRequest& request);

// Whether the Host names this computer's loopback ("127.0.0.1", "localhost",
// "[::1]", any case, with or without a port); a request without Host is local.
bool isLocalHost(const HTTPRequest& request);

}  // namespace HTTPSupport

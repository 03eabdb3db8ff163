#pragma once

// One request of the local API, as the parser read it off a connection.
//
//   method   the first word of the request line, upper-cased
//   path     the target up to the first "?", exactly as received (not
//            percent-decoded, not normalised)
//   query    the parameters after the first "?"
//   headers  names lower-cased and trimmed, values trimmed; for a repeated
//            name the last one wins
//   body     exactly content-length bytes after the blank line

#include <map>
#include <optional>
#include <string>

struct HTTPRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;
    std::string body;

    // The header's value, or none.
    const std::string* header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? nullptr : &it->second;
    }

    // The credential of an "Authorization: Bearer <token>" header (the scheme
    // name in any case, then one space); none for another scheme or an empty
    // credential.
    std::optional<std::string> bearerToken() const;

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

#include "IslandCore/API/HTTPSupport.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <charconv>
#include <limits>
#include <vector>

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string_view trimSpacesAndTabs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isASCII(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string lowered(std::string_view s) {
    if (!isASCII(s)) return UnicodeText::lowercased(s);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string uppered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A decimal integer with at most one leading sign, fitting 64 bits, 0 to maxBodyBytes.
std::optional<int64_t> contentLength(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative && value != 0) return std::nullopt;
    if (value > HTTPSupport::maxBodyBytes) return std::nullopt;
    return value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded, the result read as UTF-8; none when either fails.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!UnicodeText::isValidUTF8(out)) return std::nullopt;
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        const std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!piece.empty() || !dropEmpty) pieces.push_back(piece);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

void splitQuery(std::string_view target, std::string& path, std::map<std::string, std::string>& query) {
    const size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        path = std::string(target);
        return;
    }
    path = std::string(target.substr(0, mark));
    for (std::string_view piece : split(target.substr(mark + 1), '&', true)) {
        // At the first "=" only; empty parts dropped, so "a=" and "=x" have one part.
        std::vector<std::string_view> parts;
        const size_t equals = piece.find('=');
        for (std::string_view part : {piece.substr(0, equals),
                                      equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1)})
            if (!part.empty()) parts.push_back(part);
        if (parts.empty()) continue;
        const auto decode = [](std::string_view raw) { return percentDecoded(raw).value_or(std::string(raw)); };
        query[decode(parts[0])] = parts.size() > 1 ? decode(parts[1]) : std::string();
    }
}

}  // namespace

std::optional<std::string> HTTPRequest::bearerToken() const {
    const std::string* value = header("authorization");
    if (!value || value->size() < 7) return std::nullopt;
    if (lowered(std::string_view(*value).substr(0, 7)) != "bearer ") return std::nullopt;
    const std::string_view token = trimSpacesAndTabs(std::string_view(*value).substr(7));
    if (token.empty()) return std::nullopt;
    return std::string(token);
}

namespace HTTPSupport {

HTTPParseResult parse(std::string_view buffer) {
    const size_t headEnd = buffer.find(kHeadEnd);
    if (headEnd == std::string_view::npos) {
        if (buffer.size() <= maxHeaderBytes) return {HTTPParseResult::Incomplete{}};
        return {HTTPParseResult::Invalid{"headers too large"}};
    }
    const std::string_view head = buffer.substr(0, headEnd);
    if (!UnicodeText::isValidUTF8(head)) return {HTTPParseResult::Invalid{"bad encoding"}};

    // Lines end at CR LF only; a bare LF stays inside its line.
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t at = head.find("\r\n", start);
        lines.push_back(head.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 2;
    }

    const std::vector<std::string_view> words = split(lines.front(), ' ', true);
    if (words.size() != 3 || !words[2].starts_with("HTTP/1.")) return {HTTPParseResult::Invalid{"bad request line"}};

    HTTPRequest request;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos) return {HTTPParseResult::Invalid{"bad header"}};
        request.headers[lowered(trimSpacesAndTabs(lines[i].substr(0, colon)))] =
            std::string(trimSpacesAndTabs(lines[i].substr(colon + 1)));
    }

    int64_t length = 0;
    if (const std::string* value = request.header("content-length")) {
        const auto parsed = contentLength(*value);
        if (!parsed) return {HTTPParseResult::Invalid{"bad content length"}};
        length = *parsed;
    }
    const size_t bodyStart = headEnd + kHeadEnd.size();
    if (buffer.size() - bodyStart < static_cast<size_t>(length)) return {HTTPParseResult::Incomplete{}};
    request.body = std::string(buffer.substr(bodyStart, static_cast<size_t>(length)));
    request.method = uppered(words[0]);
    splitQuery(words[1], request.path, request.query);
    return {std::move(request)};
}

std::string response(int status, std::string_view json, const std::map<std::string, std::string>& extraHeaders) {
    std::string out;
    out.reserve(160 + json.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += reason(status);
    out += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    out += std::to_string(json.size());
    out += "\r\nConnection: close\r\nCache-Control: no-store\r\n";
    for (const auto& [name, value] : extraHeaders) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    out += json;
    return out;
}

std::string_view reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    default: return "Error";
    }
}

bool isFromBrowser(const HTTPRequest& request) {
    if (request.header("origin")) return true;
    const std::string* site = request.header("sec-fetch-site");
    return site && *site != "none";
}

bool isLocalHost(const HTTPRequest& request) {
    const std::string* value = request.header("host");
    if (!value) return true;
    std::string host = lowered(*value);
    if (host.starts_with('[')) {
        host = host.substr(0, host.find(']')) + "]";
    } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
        host.resize(colon);
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace HTTPSupport

#include "IslandCore/Foundation/URL.h"

#include <cctype>

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isForbidden(unsigned char c) {
    if (c <= 0x20 || c == 0x7f) return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}': return true;
    default: return false;
    }
}

bool isSchemeChar(char c, bool first) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return true;
    if (first) return false;
    return std::isdigit(u) || c == '+' || c == '-' || c == '.';
}

bool hasBracket(std::string_view s) { return s.find_first_of("[]") != std::string_view::npos; }

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isForbidden(c)) return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return std::nullopt;
    }

    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    const size_t colon = rest.find(':');
    const size_t firstDelimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 &&
        (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        bool valid = true;
        for (size_t i = 0; i < colon; ++i) valid = valid && isSchemeChar(rest[i], i == 0);
        if (valid) {
            url.scheme_ = std::string(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        }
    }

    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos || hasBracket(fragment)) return std::nullopt;
        url.fragment_ = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        if (hasBracket(query)) return std::nullopt;
        url.query_ = std::string(query);
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        url.hasAuthority_ = true;
        url.authority_ = std::string(authority);

        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            if (hasBracket(authority.substr(0, at))) return std::nullopt;
            url.user_ = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view host;
        std::string_view afterHost;
        if (!authority.empty() && authority.front() == '[') {
            const size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = authority.substr(1, close - 1);
            if (hasBracket(host)) return std::nullopt;
            afterHost = authority.substr(close + 1);
            if (!afterHost.empty() && afterHost.front() != ':') return std::nullopt;
        } else {
            const size_t portColon = authority.find(':');
            host = authority.substr(0, portColon);
            afterHost = portColon == std::string_view::npos ? std::string_view{} : authority.substr(portColon);
            if (hasBracket(host)) return std::nullopt;
        }
        if (!afterHost.empty()) {
            std::string_view port = afterHost.substr(1);
            for (char c : port)
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            url.port_ = std::string(port);
        }
        if (!host.empty()) url.host_ = std::string(host);
    }

    if (hasBracket(rest)) return std::nullopt;
    url.path_ = std::string(rest);
    return url;
}

URL URL::fileURL(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) ||
            std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xf];
        }
    }
    return *parse("file://" + encoded);
}

std::string URL::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string URL::path() const { return percentDecode(path_); }

std::string URL::lastPathComponent() const {
    std::string p = path();
    if (p.empty()) return p;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/") return p;
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool URL::isFileURL() const {
    if (!scheme_ || scheme_->size() != 4) return false;
    std::string lower;
    for (char c : *scheme_) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "file";
}

std::optional<std::filesystem::path> URL::filePath() const {
    if (!isFileURL()) return std::nullopt;
    return std::filesystem::path(path());
}

URL URL::withQuery(std::optional<std::string> query) const {
    URL copy = *this;
    copy.query_ = std::move(query);
    copy.text_ = copy.rebuild();
    return copy;
}

std::string URL::rebuild() const {
    std::string out;
    if (scheme_) out += *scheme_ + ":";
    if (hasAuthority_) out += "//" + authority_.value_or("");
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

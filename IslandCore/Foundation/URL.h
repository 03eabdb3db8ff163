#pragma once

// A URL reference in the generic syntax: scheme ":" ["//" authority] path
// ["?" query] ["#" fragment]. Parsing checks the characters and the form and
// keeps the text as given: absoluteString() is the input, and scheme and host
// keep their letter case. A reference without a scheme parses too (its
// scheme is absent), like "example.com/x".
//
//   auto url = URL::parse("https://Example.com/a%20b?q=1#top");
//   url->host() == "Example.com"; url->path() == "/a b"; url->query() == "q=1"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class URL {
public:
    // No URL for text with spaces, control characters, any of "<>\^`{|}[],
    // outside a bracketed host, a "%" not followed by two hex digits, a
    // second "#", or a port that is not decimal.
    static std::optional<URL> parse(std::string_view text);

    // "file://" followed by the percent-encoded absolute path.
    static URL fileURL(const std::filesystem::path& path);

    const std::string& absoluteString() const { return text_; }
    // As written, or absent when the reference has none.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // The host without brackets; absent without an authority or with an empty host.
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<std::string>& user() const { return user_; }
    const std::optional<std::string>& port() const { return port_; }
    // The path, percent-decoded ("" when empty).
    std::string path() const;
    // The path as written, still encoded.
    const std::string& encodedPath() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // The last component of path(): "" for an empty path, "/" for the root; a
    // trailing slash is ignored.
    std::string lastPathComponent() const;
    // Scheme "file" in any case.
    bool isFileURL() const;
    // For a file URL, its decoded path.
    std::optional<std::filesystem::path> filePath() const;

    // The same URL with the query replaced (absent removes it and its "?").
    URL withQuery(std::optional<std::string> query) const;

    static std::string percentDecode(std::string_view text);

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    URL() = default;
    std::string rebuild() const;

    std::string text_;
    std::optional<std::string> scheme_;
    bool hasAuthority_ = false;
    std::optional<std::string> authority_;  // as written
    std::optional<std::string> user_;
    std::optional<std::string> host_;
    std::optional<std::string> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

#include "IslandCore/Foundation/URIList.h"

#include <cctype>
#include <string>

namespace {

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The line with what a URL may not hold as it is (and every byte outside
// ASCII) escaped as %XX.
std::string escaped(std::string_view line) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool lonePercentSign =
            c == '%' && (i + 2 >= line.size() || !isHexDigit(line[i + 1]) || !isHexDigit(line[i + 2]));
        const bool unsafe = c <= 0x20 || c >= 0x7f ||
                            std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
        if (lonePercentSign || unsafe) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string_view trimmed(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

namespace URIList {

std::vector<URL> parse(std::string_view list) {
    std::vector<URL> urls;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view line = trimmed(list.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (auto url = URL::parse(escaped(line))) urls.push_back(std::move(*url));
    }
    return urls;
}

std::vector<std::filesystem::path> filePaths(std::string_view list) {
    std::vector<std::filesystem::path> paths;
    for (const URL& url : parse(list))
        if (auto path = url.filePath()) paths.push_back(std::move(*path));
    return paths;
}

}  // namespace URIList

#include "IslandCore/Foundation/DesktopEntry.h"

#include "IslandCore/Foundation/UnicodeText.h"

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:  // not an escape of the format: kept as written
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text) {
    std::optional<DesktopEntry> entry;
    bool inGroup = false;
    bool seen[4] = {};
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            if (inGroup && !entry) entry.emplace();
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        std::string* field = nullptr;
        int index = -1;
        if (key == "Name")
            field = &entry->name, index = 0;
        else if (key == "Icon")
            field = &entry->icon, index = 1;
        else if (key == "Exec")
            field = &entry->exec, index = 2;
        else if (key == "StartupWMClass")
            field = &entry->startupWMClass, index = 3;
        if (!field || seen[index]) continue;
        seen[index] = true;
        *field = UnicodeText::validUTF8(unescaped(value));  // the file may be in any encoding
    }
    return entry;
}

bool DesktopEntry::isValidID(std::string_view id) {
    return !id.empty() && id.size() <= 240 && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

#include "IslandCore/API/APIPeer.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The kernel prints an IPv4 address as the 32-bit word in host order; on
// the little-endian machines we run on, 127.0.0.1 reads "0100007F".
std::string loopbackEndpoint(uint16_t port) {
    char text[16];
    std::snprintf(text, sizeof text, "0100007F:%04X", port);
    return text;
}

template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

namespace APIPeer {

std::optional<SocketOwner> callerSocket(std::string_view table, uint16_t callerPort, uint16_t serverPort) {
    const std::string local = loopbackEndpoint(callerPort);
    const std::string remote = loopbackEndpoint(serverPort);
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        const auto fields = words(table.substr(start, end - start));
        start = end + 1;
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
        if (fields.size() < 10 || fields[1] != local || fields[2] != remote) continue;
        const auto uid = number<uint32_t>(fields[7]);
        const auto inode = number<uint64_t>(fields[9]);
        if (!uid || !inode || *inode == 0) continue;
        return SocketOwner{*uid, *inode};
    }
    return std::nullopt;
}

std::string socketLink(uint64_t inode) { return "socket:[" + std::to_string(inode) + "]"; }

std::string displayName(std::string_view executable) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= executable.size()) {
        size_t slash = executable.find('/', i);
        if (slash == std::string_view::npos) slash = executable.size();
        if (slash > i) parts.push_back(executable.substr(i, slash - i));
        i = slash + 1;
    }
    for (std::string_view part : parts)
        if (part.size() > 4 && part.ends_with(".app")) return std::string(part.substr(0, part.size() - 4));
    if (!parts.empty()) return std::string(parts.back());
    return std::string(executable);
}

}  // namespace APIPeer

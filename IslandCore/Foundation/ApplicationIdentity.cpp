#include "IslandCore/Foundation/ApplicationIdentity.h"

#include "IslandCore/Foundation/DesktopExec.h"

#include <algorithm>
#include <string_view>

namespace ApplicationIdentity {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string desktopFileID(std::string value) {
    if (const auto slash = value.rfind('/'); slash != std::string::npos) value.erase(0, slash + 1);
    constexpr std::string_view suffix = ".desktop";
    if (value.size() > suffix.size() && value.ends_with(suffix)) value.resize(value.size() - suffix.size());
    return value;
}

}  // namespace

std::optional<std::string> resolve(const WindowIdentity& window, const std::vector<DesktopEntry>& installed) {
    if (!window.gtkApplicationID.empty()) return window.gtkApplicationID;
    if (std::string kde = desktopFileID(window.kdeDesktopFile); !kde.empty()) return kde;
    const std::string& cls = window.wmClassClass;
    if (!cls.empty())
        for (const DesktopEntry& entry : installed)
            if (entry.startupWMClass == cls) return entry.id;
    for (const std::string* name : {&cls, &window.wmClassInstance}) {
        if (name->empty()) continue;
        for (const DesktopEntry& entry : installed)
            if (equalIgnoringCase(entry.id, *name)) return entry.id;
    }
    if (!cls.empty()) return cls;
    return std::nullopt;
}

std::optional<std::string> resolveExecutable(const std::string& executablePath,
                                             const std::vector<DesktopEntry>& installed) {
    if (executablePath.empty()) return std::nullopt;
    const std::string_view fileName = std::string_view(executablePath).substr(executablePath.rfind('/') + 1);
    for (const DesktopEntry& entry : installed) {
        const std::optional<std::vector<std::string>> arguments = DesktopExec::arguments(entry.exec);
        if (!arguments || arguments->empty()) continue;
        size_t at = 0;
        // "env VAR=value program …" runs the program.
        if ((*arguments)[0] == "env" || (*arguments)[0].ends_with("/env")) {
            at = 1;
            while (at < arguments->size() && (*arguments)[at].find('=') != std::string::npos) ++at;
            if (at >= arguments->size()) continue;
        }
        const std::string& program = (*arguments)[at];
        if (program.find('/') != std::string::npos ? program == executablePath : program == fileName) return entry.id;
    }
    return std::nullopt;
}

}  // namespace ApplicationIdentity

#include "IslandCore/Foundation/ApplicationIdentity.h"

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

}  // namespace ApplicationIdentity

#include "Platform/ApplicationIdentity.h"

#include <algorithm>
#include <cctype>

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "org.kde.dolphin.desktop" names the entry "org.kde.dolphin".
std::string withoutSuffix(std::string id) {
    constexpr std::string_view suffix = ".desktop";
    if (id.size() > suffix.size() && id.ends_with(suffix)) id.resize(id.size() - suffix.size());
    return id;
}

}  // namespace

std::optional<ApplicationIdentity::Identity> ApplicationIdentity::of(const WindowInfo& window) {
    const std::string key = window.gtkApplicationID + '\n' + window.kdeDesktopFile + '\n' + window.windowClass + '\n' +
                            window.windowInstance;
    {
        std::lock_guard lock(mutex_);
        if (auto it = known_.find(key); it != known_.end()) return it->second;
    }
    auto identity = lookUp(window);
    std::lock_guard lock(mutex_);
    known_[key] = identity;
    return identity;
}

void ApplicationIdentity::forget() {
    std::lock_guard lock(mutex_);
    known_.clear();
}

std::optional<ApplicationIdentity::Identity> ApplicationIdentity::lookUp(const WindowInfo& window) {
    const auto fromEntry = [](const DesktopEntry& entry, const std::string& fallbackName) {
        return Identity{entry.id, entry.name.empty() ? fallbackName : entry.name};
    };
    for (const std::string& named : {window.gtkApplicationID, withoutSuffix(window.kdeDesktopFile)}) {
        if (named.empty()) continue;
        if (auto entry = workspace_.application(named)) return fromEntry(*entry, window.windowClass);
        return Identity{named, window.windowClass.empty() ? named : window.windowClass};
    }
    if (window.windowClass.empty() && window.windowInstance.empty()) return std::nullopt;

    const std::vector<DesktopEntry> entries = workspace_.applications();
    if (!window.windowClass.empty())
        for (const DesktopEntry& entry : entries)
            if (entry.startupWMClass == window.windowClass) return fromEntry(entry, window.windowClass);
    for (const std::string& name : {window.windowClass, window.windowInstance}) {
        if (name.empty()) continue;
        for (const DesktopEntry& entry : entries)
            if (equalIgnoringCase(entry.id, name)) return fromEntry(entry, window.windowClass);
    }
    const std::string& fallback = window.windowClass.empty() ? window.windowInstance : window.windowClass;
    return Identity{fallback, fallback};
}

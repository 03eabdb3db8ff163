#pragma once

// One notification that an application sent on the session bus, as the
// notification bus decoded it. Everything in it is the sender's word: any
// process can send any name.

#include <optional>
#include <string>

struct NotificationCall {
    enum class Kind { freedesktop, gtk };

    Kind kind = Kind::freedesktop;
    std::string appName;  // freedesktop app_name
    std::string appIcon;  // freedesktop app_icon or gtk "icon" (a theme name or a path)
    std::string summary;
    std::string body;  // freedesktop bodies may hold simple markup
    // The "desktop-entry" hint (freedesktop) or the application id (gtk).
    std::optional<std::string> desktopEntry;

    friend bool operator==(const NotificationCall&, const NotificationCall&) = default;
};

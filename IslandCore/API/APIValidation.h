#pragma once

// Every body of the local API passes through here before it has any effect:
// decode() turns the bytes into the route's type, check() applies its rules
// in order and throws the APIError (status 400) of the first that fails.
// Lengths are user-perceived characters (extended grapheme clusters), counted
// up to the limit. Pure functions.

#include "IslandCore/API/APIError.h"
#include "IslandCore/API/APIRequests.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace APIValidation {

inline constexpr size_t maxText = 120;

// The sound names an alert may ask for, in ascending order.
inline constexpr std::array<std::string_view, 14> systemSounds{"Basso", "Blow",   "Bottle",    "Frog", "Funk",
                                                               "Glass", "Hero",   "Morse",     "Ping", "Pop",
                                                               "Purr",  "Sosumi", "Submarine", "Tink"};

// Link schemes an activity may not carry.
inline constexpr std::array<std::string_view, 34> blockedSchemes{"file",
                                                                 "javascript",
                                                                 "data",
                                                                 "vbscript",
                                                                 "about",
                                                                 "blob",
                                                                 "ssh",
                                                                 "sftp",
                                                                 "telnet",
                                                                 "ftp",
                                                                 "ftps",
                                                                 "smb",
                                                                 "afp",
                                                                 "nfs",
                                                                 "vnc",
                                                                 "rdp",
                                                                 "x-man-page",
                                                                 "applescript",
                                                                 "osascript",
                                                                 "shortcuts",
                                                                 "cifs",
                                                                 "git",
                                                                 "svn",
                                                                 "ldap",
                                                                 "ldaps",
                                                                 "tel",
                                                                 "sms",
                                                                 "facetime",
                                                                 "facetime-audio",
                                                                 "facetime-group",
                                                                 "mailto",
                                                                 "webcal",
                                                                 "news",
                                                                 "macappstore"};

// Decoding; each throws 400 "bad_json" with the decoder's description.
AuthRequest decodeAuth(std::string_view body);
ActivityRequest decodeActivity(std::string_view body);
AlertRequest decodeAlert(std::string_view body);
IslandCommand decodeIsland(std::string_view body);
MediaCommand decodeMedia(std::string_view body);
ShelfRequest decodeShelf(std::string_view body);

// The text rule of activities and alerts: "missing_text", "text_too_long".
void checkText(std::string_view text);
void check(const ActivityRequest& request);
void check(const AlertRequest& request);
void check(const AuthRequest& request);
void check(const ShelfRequest& request);

// 1 to 64 of A-Z a-z 0-9 - _ .
bool validID(std::string_view id);
// 1 to 64 of a-z 0-9 .
bool validSymbol(std::string_view symbol);

struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};
// "#RRGGBB" (the "#" optional, spaces and tabs around allowed, the first
// digit may be a sign); none for anything else.
std::optional<RGB> rgb(std::string_view tint);

// Any code point of general category Cc or Cf.
bool hasHiddenCharacters(std::string_view text);
// An activity's link: at most 2048 characters; http(s) with a host and no
// user; or an application's own scheme that is not blocked.
bool isOpenableURL(std::string_view link);
// An http(s) link with a host.
bool isWebURL(std::string_view link);
// Whether opening the link needs the user's one-time consent (anything but http(s)).
bool needsConfirmation(std::string_view link);

}  // namespace APIValidation

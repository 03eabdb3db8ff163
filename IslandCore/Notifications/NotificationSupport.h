#pragma once

// Finding notification banners in a tree of AXNode values, reading each
// into a MirroredNotification, and the short text of a banner's wing. Pure.

#include "IslandCore/Notifications/AXNode.h"
#include "IslandCore/Notifications/MirroredNotification.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NotificationSupport {

// The banners of the tree, in pre-order. A node is a candidate when its
// subrole starts with "AXNotificationCenter", or it is an "AXGroup" with the
// action "AXPress" and some text; a candidate that parses is not entered,
// one that does not is searched like any other node.
std::vector<MirroredNotification> banners(const AXNode& root);

// Reads one banner: texts labelled "title", "subtitle" and "body" where
// there are any, else the texts (or the description split at ", ") in order.
std::optional<MirroredNotification> parse(const AXNode& node, std::vector<int> path);

// The static texts below the node (not the node itself), trimmed, with their
// identifiers; buttons and everything inside them are skipped.
std::vector<std::pair<std::optional<std::string>, std::string>> labelledTexts(const AXNode& node);
std::vector<std::string> texts(const AXNode& node);

// The description of the first image below the node that has one (buttons
// are not searched).
std::optional<std::string> appName(const AXNode& node);

// The application name in front of a description that reads "App, text, text".
std::optional<std::string> appPrefix(const std::optional<std::string>& description,
                                     const std::vector<std::string>& texts);

// "title: body" when there is a body and the title has at most 23
// characters, else the title; cut to `limit` characters with "…".
std::string wingText(const MirroredNotification& notification, int limit);

// --- Notifications on the session bus ---

// A freedesktop notification body without its markup: tags removed, the
// five entities and numeric references decoded.
std::string plainText(std::string_view body);

// Whether `id` may name an installed application: letters, digits, ".",
// "_" and "-" only, not starting with ".", at most 240 bytes.
bool isSafeDesktopID(std::string_view id);

// Whether `name` may be an icon theme's icon name (no path, no URL).
bool isThemeIconName(std::string_view name);

// One banner as the tree scan reads it: an image described with the
// application, and the texts "title" and "body".
AXNode bannerNode(const std::string& app, const std::string& title, const std::string& body);

}  // namespace NotificationSupport

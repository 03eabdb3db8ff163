#include "IslandCore/Notifications/NotificationSupport.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace NotificationSupport {

namespace {

constexpr char kSeparator = '\x1f';

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isCandidate(const AXNode& node) {
    if (node.subrole && startsWith(*node.subrole, "AXNotificationCenter")) return true;
    return node.role == "AXGroup" &&
           std::find(node.actions.begin(), node.actions.end(), "AXPress") != node.actions.end() && !texts(node).empty();
}

void findBanners(const AXNode& node, std::vector<int>& path, std::vector<MirroredNotification>& result) {
    if (isCandidate(node)) {
        if (auto notification = parse(node, path)) {
            result.push_back(std::move(*notification));
            return;
        }
    }
    for (size_t i = 0; i < node.children.size(); ++i) {
        path.push_back(static_cast<int>(i));
        findBanners(node.children[i], path, result);
        path.pop_back();
    }
}

void collectTexts(const AXNode& node, std::vector<std::pair<std::optional<std::string>, std::string>>& result) {
    for (const AXNode& child : node.children) {
        if (child.role == "AXButton") continue;
        if (child.role == "AXStaticText") {
            const std::optional<std::string>& raw = child.value ? child.value : child.title;
            if (raw) {
                const std::string_view trimmed = UnicodeText::trimmingWhitespaceAndNewlines(*raw);
                if (!trimmed.empty()) result.emplace_back(child.identifier, std::string(trimmed));
            }
        }
        collectTexts(child, result);
    }
}

std::optional<std::string> searchAppName(const AXNode& node) {
    for (const AXNode& child : node.children) {
        if (child.role == "AXImage" && child.description && !child.description->empty()) return child.description;
        if (child.role == "AXButton") continue;
        if (auto name = searchAppName(child)) return name;
    }
    return std::nullopt;
}

std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> pieces;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (at == std::string::npos) break;
        from = at + separator.size();
    }
    return pieces;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += separator;
        text += parts[i];
    }
    return text;
}

// The first `count` user-perceived characters of `text`.
std::string prefixCharacters(const std::string& text, size_t count) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    int32_t end = 0;
    if (U_SUCCESS(status)) {
        characters->setText(unicode);
        end = characters->first();
        for (size_t i = 0; i < count; ++i) {
            const int32_t next = characters->next();
            if (next == icu::BreakIterator::DONE) break;
            end = next;
        }
    }
    std::string result;
    unicode.tempSubString(0, end).toUTF8String(result);
    return result;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return UnicodeText::lowercased(a) == UnicodeText::lowercased(b);
}

}  // namespace

std::vector<MirroredNotification> banners(const AXNode& root) {
    std::vector<MirroredNotification> result;
    std::vector<int> path;
    findBanners(root, path, result);
    return result;
}

std::vector<std::pair<std::optional<std::string>, std::string>> labelledTexts(const AXNode& node) {
    std::vector<std::pair<std::optional<std::string>, std::string>> result;
    collectTexts(node, result);
    return result;
}

std::vector<std::string> texts(const AXNode& node) {
    std::vector<std::string> result;
    for (auto& [id, text] : labelledTexts(node)) result.push_back(std::move(text));
    return result;
}

std::optional<std::string> appName(const AXNode& node) { return searchAppName(node); }

std::optional<std::string> appPrefix(const std::optional<std::string>& description,
                                     const std::vector<std::string>& texts) {
    if (!description || texts.empty()) return std::nullopt;
    const std::string suffix = ", " + joined(texts, ", ");
    if (description->size() > suffix.size() &&
        description->compare(description->size() - suffix.size(), suffix.size(), suffix) == 0)
        return description->substr(0, description->size() - suffix.size());
    return std::nullopt;
}

std::optional<MirroredNotification> parse(const AXNode& node, std::vector<int> path) {
    const auto labelled = labelledTexts(node);
    std::vector<std::string> list;
    for (const auto& [id, text] : labelled) list.push_back(text);
    std::optional<std::string> app = appName(node);
    if (!app) app = appPrefix(node.description, list);

    MirroredNotification n;
    const auto labelledAs = [&](std::string_view id) -> std::optional<std::string> {
        for (const auto& [label, text] : labelled)
            if (label && *label == id) return text;
        return std::nullopt;
    };
    if (auto title = labelledAs("title")) {
        n.title = *title;
        n.subtitle = labelledAs("subtitle");
        n.body = labelledAs("body");
    } else {
        if (list.empty() && node.description) {
            std::vector<std::string> pieces = split(*node.description, ", ");
            if (pieces.size() > 2) {
                if (!app) {
                    app = pieces.front();
                    pieces.erase(pieces.begin());
                }
            }
            list = std::move(pieces);
        }
        if (app && list.size() >= 2 && sameIgnoringCase(list.front(), *app)) list.erase(list.begin());
        if (list.empty()) return std::nullopt;
        n.title = list.front();
        if (list.size() == 2) {
            n.body = list[1];
        } else if (list.size() >= 3) {
            n.subtitle = joined(std::vector<std::string>(list.begin() + 1, list.end() - 1), " ");
            n.body = list.back();
        }
    }
    n.app = app;
    n.id = app.value_or("") + kSeparator + n.title + kSeparator + n.subtitle.value_or("") + kSeparator +
           n.body.value_or("");
    n.path = std::move(path);
    return n;
}

std::string wingText(const MirroredNotification& notification, int limit) {
    std::string text = notification.title;
    if (notification.body && UnicodeText::characterCount(notification.title) <= 23)
        text = notification.title + ": " + *notification.body;
    const size_t max = static_cast<size_t>(std::max(limit, 1));
    if (UnicodeText::characterCount(text) <= max) return text;
    return prefixCharacters(text, max - 1) + "\u2026";
}

std::string plainText(std::string_view body) {
    std::string text;
    text.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (c == '<' && i + 1 < body.size() &&
            (std::isalpha(static_cast<unsigned char>(body[i + 1])) || body[i + 1] == '/' || body[i + 1] == '!')) {
            const size_t close = body.find('>', i);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            const size_t semicolon = body.find(';', i);
            if (semicolon != std::string_view::npos && semicolon - i <= 10) {
                const std::string_view name = body.substr(i + 1, semicolon - i - 1);
                static const std::pair<std::string_view, std::string_view> named[] = {
                    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
                bool decoded = false;
                for (const auto& [entity, replacement] : named)
                    if (name == entity) {
                        text += replacement;
                        decoded = true;
                    }
                if (!decoded && name.size() >= 2 && name[0] == '#') {
                    const bool hex = name[1] == 'x' || name[1] == 'X';
                    const std::string digits(name.substr(hex ? 2 : 1));
                    char32_t code = 0;
                    bool valid = !digits.empty() && digits.size() <= 7;
                    for (const char d : digits) {
                        const int value = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                          : hex && std::isxdigit(static_cast<unsigned char>(d))
                                              ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                              : -1;
                        if (value < 0)
                            valid = false;
                        else
                            code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
                    }
                    if (valid && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                        icu::UnicodeString(static_cast<UChar32>(code)).toUTF8String(text);
                        decoded = true;
                    }
                }
                if (decoded) {
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        text += c;
        ++i;
    }
    return text;
}

bool isSafeDesktopID(std::string_view id) {
    if (id.empty() || id.size() > 240 || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

bool isThemeIconName(std::string_view name) { return isSafeDesktopID(name); }

AXNode bannerNode(const std::string& app, const std::string& title, const std::string& body) {
    AXNode banner;
    banner.role = "AXGroup";
    banner.subrole = "AXNotificationCenterBanner";
    banner.actions = {"AXPress"};
    if (!app.empty()) {
        AXNode image;
        image.role = "AXImage";
        image.description = app;
        banner.children.push_back(std::move(image));
    }
    const auto text = [](const char* id, const std::string& value) {
        AXNode node;
        node.role = "AXStaticText";
        node.identifier = id;
        node.value = value;
        return node;
    };
    banner.children.push_back(text("title", title));
    if (!body.empty()) banner.children.push_back(text("body", body));
    return banner;
}

}  // namespace NotificationSupport

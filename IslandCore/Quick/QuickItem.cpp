#include "IslandCore/Quick/QuickItem.h"

#include "IslandCore/Foundation/Base64.h"

const char* toString(QuickItem::Kind kind) { return kind == QuickItem::Kind::link ? "link" : "file"; }

std::optional<QuickItem::Kind> quickItemKindFromString(std::string_view text) {
    if (text == "file") return QuickItem::Kind::file;
    if (text == "link") return QuickItem::Kind::link;
    return std::nullopt;
}

nlohmann::json QuickItem::toJson() const {
    nlohmann::json json = {{"id", id.toString()}, {"kind", toString(kind)}, {"title", title}};
    if (bookmark) json["bookmark"] = Base64::encode(*bookmark);
    if (path) json["path"] = *path;
    if (url) json["url"] = *url;
    return json;
}

namespace {

// An optional string field: absent or null is none; another type fails.
bool optionalString(const nlohmann::json& json, const char* key, std::optional<std::string>& out) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

}  // namespace

std::optional<QuickItem> QuickItem::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("id");
    const auto kind = json.find("kind");
    const auto title = json.find("title");
    if (id == json.end() || kind == json.end() || title == json.end()) return std::nullopt;
    if (!id->is_string() || !kind->is_string() || !title->is_string()) return std::nullopt;
    QuickItem item;
    const auto uuid = UUID::parse(id->get<std::string>());
    const auto itemKind = quickItemKindFromString(kind->get<std::string>());
    if (!uuid || !itemKind) return std::nullopt;
    item.id = *uuid;
    item.kind = *itemKind;
    item.title = title->get<std::string>();
    std::optional<std::string> bookmark;
    if (!optionalString(json, "bookmark", bookmark) || !optionalString(json, "path", item.path) ||
        !optionalString(json, "url", item.url))
        return std::nullopt;
    if (bookmark) {
        item.bookmark = Base64::decode(*bookmark);
        if (!item.bookmark) return std::nullopt;
    }
    return item;
}

std::optional<std::vector<QuickItem>> QuickItem::listFromJson(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<QuickItem> items;
    for (const auto& element : json) {
        auto item = fromJson(element);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

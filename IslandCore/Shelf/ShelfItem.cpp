#include "IslandCore/Shelf/ShelfItem.h"

#include "IslandCore/Foundation/Base64.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

void appendLeaves(const ShelfItem& item, std::vector<ShelfItem>& out) {
    if (item.kind != ShelfItem::Kind::batch) {
        out.push_back(item);
        return;
    }
    if (!item.children) return;
    for (const auto& child : *item.children) appendLeaves(child, out);
}

// A member that may be missing or null: absent. Present with the wrong type: failure.
template <typename T, typename Read>
bool readOptional(const nlohmann::json& object, const char* key, std::optional<T>& out, Read read) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    auto value = read(*it);
    if (!value) return false;
    out = std::move(*value);
    return true;
}

std::optional<std::string> readString(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

std::vector<ShelfItem> ShelfItem::leaves() const {
    std::vector<ShelfItem> out;
    appendLeaves(*this, out);
    return out;
}

std::vector<std::string> ShelfItem::filePaths() const {
    std::vector<std::string> out;
    for (const auto& leaf : leaves())
        if ((leaf.kind == Kind::file || leaf.kind == Kind::image) && leaf.path) out.push_back(*leaf.path);
    return out;
}

nlohmann::ordered_json ShelfItem::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = id.toString();
    out["kind"] = std::string(toString(kind));
    out["addedAt"] = addedAt.secondsSince1970;
    out["title"] = title;
    if (text) out["text"] = *text;
    if (bookmark) out["bookmark"] = Base64::encode(*bookmark);
    if (path) out["path"] = *path;
    out["ownedCopy"] = ownedCopy;
    if (children) out["children"] = listToJson(*children);
    return out;
}

std::optional<ShelfItem> ShelfItem::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    ShelfItem item;

    auto idText = object.find("id");
    if (idText == object.end() || !idText->is_string()) return std::nullopt;
    auto id = UUID::parse(idText->get<std::string>());
    if (!id) return std::nullopt;
    item.id = *id;

    auto kindText = object.find("kind");
    if (kindText == object.end() || !kindText->is_string()) return std::nullopt;
    auto kind = kShelfItemKindNames.fromString(kindText->get<std::string>());
    if (!kind) return std::nullopt;
    item.kind = *kind;

    auto addedAt = object.find("addedAt");
    if (addedAt == object.end() || !addedAt->is_number()) return std::nullopt;
    const double seconds = addedAt->get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    item.addedAt = Date::fromSecondsSince1970(seconds);

    auto title = object.find("title");
    if (title == object.end() || !title->is_string()) return std::nullopt;
    item.title = title->get<std::string>();

    auto owned = object.find("ownedCopy");
    if (owned == object.end() || !owned->is_boolean()) return std::nullopt;
    item.ownedCopy = owned->get<bool>();

    if (!readOptional(object, "text", item.text, readString)) return std::nullopt;
    if (!readOptional(object, "path", item.path, readString)) return std::nullopt;
    if (!readOptional(object, "bookmark", item.bookmark,
                      [](const nlohmann::json& v) -> std::optional<std::vector<std::uint8_t>> {
                          if (!v.is_string()) return std::nullopt;
                          return Base64::decode(v.get<std::string>());
                      }))
        return std::nullopt;
    if (!readOptional(object, "children", item.children, [](const nlohmann::json& v) { return listFromJson(v); }))
        return std::nullopt;
    return item;
}

nlohmann::ordered_json ShelfItem::listToJson(const std::vector<ShelfItem>& items) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}

std::optional<std::vector<ShelfItem>> ShelfItem::listFromJson(const nlohmann::json& array) {
    if (!array.is_array()) return std::nullopt;
    std::vector<ShelfItem> out;
    out.reserve(array.size());
    for (const auto& element : array) {
        auto item = fromJson(element);
        if (!item) return std::nullopt;
        out.push_back(std::move(*item));
    }
    return out;
}

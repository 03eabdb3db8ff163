#include "IslandCore/Clipboard/ClipboardEntry.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// A member that may be missing or null: absent. Present with the wrong type: failure.
template <typename T, typename Read>
bool readOptional(const json& object, const char* key, std::optional<T>& out, Read read) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    auto value = read(*it);
    if (!value) return false;
    out = std::move(*value);
    return true;
}

std::optional<std::string> readString(const json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<std::vector<std::string>> readStrings(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

}  // namespace

nlohmann::ordered_json ClipboardEntry::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = id.toString();
    out["kind"] = std::string(toString(kind));
    out["copiedAt"] = copiedAt.secondsSince1970;
    if (text) out["text"] = *text;
    if (filePaths) out["filePaths"] = *filePaths;
    if (imageFile) out["imageFile"] = *imageFile;
    if (sourceBundleID) out["sourceBundleID"] = *sourceBundleID;
    out["isPinned"] = isPinned;
    out["contentHash"] = contentHash;
    return out;
}

std::optional<ClipboardEntry> ClipboardEntry::fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    ClipboardEntry entry;

    auto idText = object.find("id");
    if (idText == object.end() || !idText->is_string()) return std::nullopt;
    auto id = UUID::parse(idText->get<std::string>());
    if (!id) return std::nullopt;
    entry.id = *id;

    auto kindText = object.find("kind");
    if (kindText == object.end() || !kindText->is_string()) return std::nullopt;
    auto kind = kClipboardEntryKindNames.fromString(kindText->get<std::string>());
    if (!kind) return std::nullopt;
    entry.kind = *kind;

    auto copiedAt = object.find("copiedAt");
    if (copiedAt == object.end() || !copiedAt->is_number()) return std::nullopt;
    entry.copiedAt = Date::fromSecondsSince1970(copiedAt->get<double>());

    if (!readOptional(object, "text", entry.text, readString)) return std::nullopt;
    if (!readOptional(object, "filePaths", entry.filePaths, readStrings)) return std::nullopt;
    if (!readOptional(object, "imageFile", entry.imageFile, readString)) return std::nullopt;
    if (!readOptional(object, "sourceBundleID", entry.sourceBundleID, readString)) return std::nullopt;

    auto pinned = object.find("isPinned");
    if (pinned == object.end() || !pinned->is_boolean()) return std::nullopt;
    entry.isPinned = pinned->get<bool>();

    auto hash = object.find("contentHash");
    if (hash == object.end() || !hash->is_string()) return std::nullopt;
    entry.contentHash = hash->get<std::string>();
    return entry;
}

nlohmann::ordered_json ClipboardEntry::listToJson(const std::vector<ClipboardEntry>& entries) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& entry : entries) out.push_back(entry.toJson());
    return out;
}

std::optional<std::vector<ClipboardEntry>> ClipboardEntry::listFromJson(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<ClipboardEntry> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto entry = ClipboardEntry::fromJson(element);
        if (!entry) return std::nullopt;
        out.push_back(std::move(*entry));
    }
    return out;
}

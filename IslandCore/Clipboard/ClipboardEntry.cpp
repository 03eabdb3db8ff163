#include "IslandCore/Clipboard/ClipboardEntry.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <cstddef>

using json = nlohmann::json;

namespace {

// A member that may be missing or null: absent. Present with the wrong type: failure.
template <typename Out, typename Read>
bool readOptional(const json& object, const char* key, Out& out, Read read) {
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

// JSON written a piece at a time, as nlohmann's compact dump writes it.
class JsonPieces {
public:
    explicit JsonPieces(const std::function<void(std::string_view)>& out) : out_(out) { buffer_.reserve(kBufferBytes); }

    // Bytes that need no escaping.
    void raw(std::string_view bytes) {
        if (bytes.size() >= kDirectBytes) {
            flush();
            out_(bytes);
            return;
        }
        buffer_.append(bytes);
        if (buffer_.size() >= kBufferBytes) flush();
    }
    // A JSON string. Answers false (and writes it as nlohmann's replacing
    // dump does) when it is not UTF-8.
    bool string(std::string_view text) {
        if (!UnicodeText::isValidUTF8(text)) {
            raw(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            return false;
        }
        raw("\"");
        std::size_t plain = 0;  // where the run that needs no escape began
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            raw(text.substr(plain, i - plain));
            escape(c);
            plain = i + 1;
        }
        raw(text.substr(plain));
        raw("\"");
        return true;
    }
    void flush() {
        if (buffer_.empty()) return;
        out_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    // Runs at least this long go out where they lie.
    static constexpr std::size_t kDirectBytes = 4096;

    void escape(unsigned char c) {
        switch (c) {
        case '"': buffer_ += "\\\""; return;
        case '\\': buffer_ += "\\\\"; return;
        case '\b': buffer_ += "\\b"; return;
        case '\f': buffer_ += "\\f"; return;
        case '\n': buffer_ += "\\n"; return;
        case '\r': buffer_ += "\\r"; return;
        case '\t': buffer_ += "\\t"; return;
        default: {
            static constexpr char digits[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 0xF]};
            buffer_.append(escaped, sizeof escaped);
        }
        }
    }

    const std::function<void(std::string_view)>& out_;
    std::string buffer_;
};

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

bool ClipboardEntry::writeList(const std::vector<ClipboardEntry>& entries,
                               const std::function<void(std::string_view)>& out) {
    // Keys in toJson()'s order; numbers as nlohmann writes them.
    JsonPieces pieces(out);
    bool mended = false;
    const auto writeString = [&](std::string_view text) { mended |= !pieces.string(text); };
    pieces.raw("[");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ClipboardEntry& entry = entries[i];
        pieces.raw(i ? ",{\"id\":" : "{\"id\":");
        writeString(entry.id.toString());
        pieces.raw(",\"kind\":");
        writeString(toString(entry.kind));
        pieces.raw(",\"copiedAt\":");
        pieces.raw(nlohmann::json(entry.copiedAt.secondsSince1970).dump());
        if (entry.text) {
            pieces.raw(",\"text\":");
            writeString(*entry.text);
        }
        if (entry.filePaths) {
            pieces.raw(",\"filePaths\":[");
            for (std::size_t k = 0; k < entry.filePaths->size(); ++k) {
                if (k) pieces.raw(",");
                writeString((*entry.filePaths)[k]);
            }
            pieces.raw("]");
        }
        if (entry.imageFile) {
            pieces.raw(",\"imageFile\":");
            writeString(*entry.imageFile);
        }
        if (entry.sourceBundleID) {
            pieces.raw(",\"sourceBundleID\":");
            writeString(*entry.sourceBundleID);
        }
        pieces.raw(entry.isPinned ? ",\"isPinned\":true" : ",\"isPinned\":false");
        pieces.raw(",\"contentHash\":");
        writeString(entry.contentHash);
        pieces.raw("}");
    }
    pieces.raw("]");
    pieces.flush();
    return mended;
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

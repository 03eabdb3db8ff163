#pragma once

// One thing the user copied: a text, a web link, an image (kept as a PNG file
// in the support folder's Clipboard folder) or a list of files.
//
// JSON form (clipboard.json holds an array of these, newest first):
//   {"id":"<UUID upper-case>","kind":"text|link|image|files","copiedAt":<seconds since 1970>,
//    "text":"…","filePaths":["…"],"imageFile":"<data key>.png","sourceBundleID":"…",
//    "isPinned":false,"contentHash":"…"}
// "text", "filePaths", "imageFile" and "sourceBundleID" are left out when
// absent and may be missing or null when read; unknown keys are ignored.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ClipboardEntry {
    enum class Kind { text, link, image, files };

    UUID id;
    Kind kind = Kind::text;
    Date copiedAt;
    std::optional<std::string> text;  // text and link entries, untrimmed
    std::optional<std::vector<std::string>> filePaths;  // files entries, in clipboard order
    std::optional<std::string> imageFile;  // image entries: bare file name in Clipboard/
    std::optional<std::string> sourceBundleID;  // the application the copy came from
    bool isPinned = false;
    std::string contentHash;  // equal keys: the same content

    nlohmann::ordered_json toJson() const;
    // No value when a required key is missing, a value has the wrong type,
    // the kind is unknown or the id is not a UUID.
    static std::optional<ClipboardEntry> fromJson(const nlohmann::json& json);

    static nlohmann::ordered_json listToJson(const std::vector<ClipboardEntry>& entries);
    // A JSON array of entries; any bad entry fails the whole list.
    static std::optional<std::vector<ClipboardEntry>> listFromJson(const nlohmann::json& json);

    friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;
};

inline constexpr EnumNames<ClipboardEntry::Kind, 4> kClipboardEntryKindNames{
    {{{ClipboardEntry::Kind::text, "text"},
      {ClipboardEntry::Kind::link, "link"},
      {ClipboardEntry::Kind::image, "image"},
      {ClipboardEntry::Kind::files, "files"}}}};

constexpr std::string_view toString(ClipboardEntry::Kind value) { return kClipboardEntryKindNames.toString(value); }

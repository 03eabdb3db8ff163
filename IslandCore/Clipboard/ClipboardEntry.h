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
//
// The text and the file list, the parts that grow large, are shared by every
// copy of an entry (SharedValue): copying, moving or listing entries never
// copies them.

#include "IslandCore/Clipboard/SharedValue.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ClipboardEntry {
    enum class Kind { text, link, image, files };

    UUID id;
    Kind kind = Kind::text;
    Date copiedAt;
    SharedValue<std::string> text;  // text and link entries, untrimmed
    SharedValue<std::vector<std::string>> filePaths;  // files entries, in clipboard order
    std::optional<std::string> imageFile;  // image entries: bare file name in Clipboard/
    std::optional<std::string> sourceBundleID;  // the application the copy came from
    bool isPinned = false;
    std::string contentHash;  // equal keys: the same content

    nlohmann::ordered_json toJson() const;
    // No value when a required key is missing, a value has the wrong type,
    // the kind is unknown or the id is not a UUID.
    static std::optional<ClipboardEntry> fromJson(const nlohmann::json& json);

    static nlohmann::ordered_json listToJson(const std::vector<ClipboardEntry>& entries);
    // The bytes of listToJson(entries).dump(), handed to `out` in pieces as
    // they are made, an entry at a time: no tree or string of the list is
    // made, and a text's long runs that need no escape are handed over where
    // they lie. Text that is not UTF-8 goes out with U+FFFD in place of the
    // bad bytes, as nlohmann's replacing dump writes it; the answer says
    // whether there was any. Any thread.
    static bool writeList(const std::vector<ClipboardEntry>& entries, const std::function<void(std::string_view)>& out);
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

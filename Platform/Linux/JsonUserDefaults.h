#pragma once

// User defaults kept as one JSON file, by default
// $XDG_CONFIG_HOME/Korvid/defaults.json (~/.config/Korvid/defaults.json).
//
// The file is read once, when the object is made; every change rewrites it
// atomically (temporary file in the same folder, fsync, rename). Each value
// keeps its kind: booleans, integers, strings, arrays and dictionaries are
// plain JSON; a real is a JSON number with a fraction (or {"$real":"nan"} and
// the like when not finite); data is {"$data":"<base64>"}; a dictionary whose
// one member name starts with "$" is wrapped as {"$dictionary":{...}}.
//
// A file that cannot be read, holds malformed values, or was written by a
// newer format is renamed with the suffix ".unreadable" or ".newer" (".1",
// ".2", ... when taken) before the first write replaces it.

#include "Platform/UserDefaults.h"

#include <filesystem>
#include <map>

class JsonUserDefaults final : public UserDefaults {
public:
    static constexpr std::int64_t kFormat = 1;
    static constexpr const char* kFileName = "defaults.json";

    // The default file: $XDG_CONFIG_HOME/Korvid/defaults.json, or
    // ~/.config/Korvid/defaults.json when XDG_CONFIG_HOME is unset or relative.
    static std::filesystem::path defaultPath();

    explicit JsonUserDefaults(std::filesystem::path file);

    std::optional<DefaultsValue> object(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    const std::filesystem::path& path() const { return file_; }
    // Whether the last write reached the disk (writes report no error to callers).
    bool lastWriteSucceeded() const { return lastWriteSucceeded_; }

private:
    void load();
    void save();
    void moveAsideIfNeeded();

    std::filesystem::path file_;
    std::map<std::string, DefaultsValue, std::less<>> values_;
    const char* moveAsideSuffix_ = nullptr;  // set when the file on disk must be kept
    bool lastWriteSucceeded_ = true;
};

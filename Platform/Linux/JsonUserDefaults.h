#pragma once

// User defaults kept as one JSON file, by default
// $XDG_CONFIG_HOME/Korvid/defaults.json (~/.config/Korvid/defaults.json).
//
// The file is read once, when the object is made. Changes take effect in
// memory at once, in the order they are made; the file is written on a
// background thread, atomically (AtomicFile: a reader or a crash sees the old
// or the new complete file), readable by the user only. Writes coalesce: a
// change made while a write is under way goes into the next one, and a
// ChangeGroup (a reset of every setting) is written once when it ends.
// flush() and destruction wait until every change made so far is on disk.
//
// Each value keeps its kind: booleans, integers, strings, arrays and
// dictionaries are plain JSON; a real is a JSON number with a fraction (or
// {"$real":"nan"} and the like when not finite); data is
// {"$data":"<base64>"}; a dictionary whose one member name starts with "$" is
// wrapped as {"$dictionary":{...}}.
//
// A write that failed (a read-only folder, a full disk) stays pending: it is
// tried again at the next change, after a pause that grows with each failure
// in a row (WriteFailures::retryPause: 2, 4, 8, then every 10 s), at flush(),
// and once more when the object goes. The log says once that the file cannot
// be written, with the reason, and once that it was written again
// (WriteFailures).
//
// A file that cannot be read (a folder in its place, no permission, larger
// than kSizeLimit), holds malformed values, or was written by a newer format
// is reported when it is read, and renamed "<name>.unreadable-<seconds>" or
// "<name>.newer-<seconds>" ("-2", "-3", ... when taken; OwnedFile::moveAside)
// before the first write replaces it. Temporary files that killed writes
// left beside it are removed when it is read.

#include "Platform/UserDefaults.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

class JsonUserDefaults final : public UserDefaults {
public:
    static constexpr std::int64_t kFormat = 1;
    static constexpr const char* kFileName = "defaults.json";
    static constexpr std::size_t kSizeLimit = 16u << 20;
    // The pause after the first failed write; later pauses grow from it as
    // WriteFailures::retryPause grows from its first.
    static constexpr std::chrono::milliseconds kFirstPause{2'000};

    // The default file: $XDG_CONFIG_HOME/Korvid/defaults.json, or
    // ~/.config/Korvid/defaults.json when XDG_CONFIG_HOME is unset or relative.
    static std::filesystem::path defaultPath();

    explicit JsonUserDefaults(std::filesystem::path file, std::chrono::milliseconds firstPause = kFirstPause);
    // Writes what is pending first (a failed write is tried once more).
    ~JsonUserDefaults() override;
    JsonUserDefaults(const JsonUserDefaults&) = delete;
    JsonUserDefaults& operator=(const JsonUserDefaults&) = delete;

    std::optional<DefaultsValue> object(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    // Waits until every change made before the call has been written (or the
    // write failed), a group still open included. A write that failed before
    // is tried once more, even when nothing changed since (the quit's flush).
    void flush();

    const std::filesystem::path& path() const { return file_; }
    // Whether the last write reached the disk (writes report no error to callers).
    bool lastWriteSucceeded() const;
    // How many times the file has been written (or a write was tried).
    std::int64_t fileWrites() const;

protected:
    void beginChanges() override;
    void endChanges() override;

private:
    using Values = std::map<std::string, DefaultsValue, std::less<>>;

    void load();
    // Under the lock, after every change of values_.
    void changedLocked();
    void writeLoop();
    // Under the lock: the outcome of a write.
    void wrote(bool ok);
    // Under the lock: the pause before the next try of a failed write.
    std::chrono::milliseconds pause() const;
    // Writes `values` to the file; on the writing thread only.
    bool write(const Values& values);
    void moveAsideIfNeeded();

    std::filesystem::path file_;
    std::chrono::milliseconds firstPause_;
    const char* moveAsideReason_ = nullptr;  // set when the file on disk must be kept; writing thread only

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::condition_variable written_;
    Values values_;
    std::uint64_t generation_ = 0;  // counts changes of values_
    std::uint64_t writtenGeneration_ = 0;  // the generation last written
    int openGroups_ = 0;
    int flushWaiters_ = 0;
    bool retryWanted_ = false;  // a flush asks the writer to try a failed write once more
    bool stopping_ = false;
    bool lastWriteSucceeded_ = true;
    int failures_ = 0;  // failed writes in a row
    std::int64_t fileWrites_ = 0;
    std::thread writer_;  // not running if no thread could be started: then writes happen in place
};

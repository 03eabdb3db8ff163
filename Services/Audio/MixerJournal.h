#pragma once

// What the mixer changed on the sound server, kept in a file so it can be
// given back: for every stream whose volume the mixer set, the stream's
// index and process, the application key, the volume and mute it had before
// and the value the mixer set. Written atomically before the first change
// of a stream, so a crash leaves a record to restore at the next start.
//
// A record whose stream has ended is kept ("ended"): the sound server starts
// the key's next streams at the volume the mixer set, and the record's prior
// volume is what they get back. One ended record per key is kept.
//
// File: JSON {"records": [{"index", "pid", "key", "priorVolumes", "priorMuted",
// "volume", "muted", "ended"}]}. A file that cannot be used is logged and
// moved aside at once ("MixerVolumes.json.unreadable-<seconds>", numbered;
// StoreFile), and the journal starts empty.

#include "IslandCore/Audio/ChannelVolumes.h"
#include "IslandCore/Foundation/Date.h"
#include "Services/Shell/StoreFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct MixerJournalRecord {
    uint32_t index = 0;
    int64_t pid = 0;  // 0 when the stream named no process
    std::string key;
    ChannelVolumes::Volumes priorVolumes;
    bool priorMuted = false;
    uint32_t volume = 0;  // the value the mixer set on every channel
    bool muted = false;
    bool ended = false;

    friend bool operator==(const MixerJournalRecord&, const MixerJournalRecord&) = default;
};

class MixerJournal {
public:
    explicit MixerJournal(std::filesystem::path file);

    static constexpr std::size_t kSizeLimit = StoreFile::kSmall;

    // Reads the file (missing: empty; unusable: moved aside, empty). `now`
    // stamps the name of a kept copy.
    void load(Date now);
    // Writes the file atomically (removes it when there is nothing to keep). Returns success.
    bool save(Date now);

    std::vector<MixerJournalRecord>& records() { return records_; }
    const std::vector<MixerJournalRecord>& records() const { return records_; }

    // The live record of a stream, or null.
    MixerJournalRecord* find(uint32_t index, int64_t pid);
    // The ended record of a key, or null.
    MixerJournalRecord* ended(const std::string& key);
    // Marks a stream's record as ended, dropping an older ended record of its key.
    void markEnded(uint32_t index, int64_t pid);
    void remove(uint32_t index, int64_t pid);
    void removeEnded(const std::string& key);

    const std::filesystem::path& file() const { return file_.path(); }

private:
    StoreFile file_;
    std::vector<MixerJournalRecord> records_;
};

#pragma once

// An info dictionary that owns its keys, texts and bytes, so that it can be
// handed to an info handler as a KorvidMRInfo.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class OwnedInfo {
public:
    void addNumber(const std::string& key, double value);
    void addString(const std::string& key, const std::string& value);
    void addDate(const std::string& key, double secondsSince1970);
    void addData(const std::string& key, std::vector<uint8_t> bytes);
    void addOther(const std::string& key);

    bool empty() const { return entries_.empty(); }
    // Valid while this object lives and is not changed.
    const KorvidMRInfo* info();

private:
    KorvidMRInfoEntry& add(const std::string& key, KorvidMRValueKind kind);

    std::deque<std::string> texts_;  // deque: elements never move
    std::deque<std::vector<uint8_t>> buffers_;
    std::vector<KorvidMRInfoEntry> entries_;
    KorvidMRInfo info_{};
};

#pragma once

// One "state" line, built from the framework's answers. The artwork keys are
// kept apart: whether the line carries the bytes is decided when it is
// written (LineWriter), against the identity last sent.

#include "nowplaying-adapter/adapter/JsonLine.h"
#include "nowplaying-adapter/adapter/NowPlayingInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct StateArtwork {
    std::string identity;
    std::optional<std::string> mime;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

class StateLine {
public:
    // "v", "type", "emittedAt", "playing" when answered, and, when the info
    // has a non-empty title, the track's keys and its artwork.
    static StateLine build(const std::optional<NowPlayingInfo>& info, std::optional<bool> playing, double emittedAt);

    void addPid(int32_t pid);  // written only when at least 1
    void addClient(const std::optional<std::string>& bundleId, const std::optional<std::string>& parentBundleId);

    const std::optional<StateArtwork>& artwork() const { return artwork_; }

    enum class ArtworkKeys { none, identity, withBytes };
    JsonLine line(ArtworkKeys keys) const;

private:
    JsonLine head_;
    JsonLine tail_;
    std::optional<StateArtwork> artwork_;
};

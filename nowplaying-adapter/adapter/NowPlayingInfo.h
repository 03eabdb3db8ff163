#pragma once

// The adapter's own copy of the framework's info dictionary, made inside the
// answer handler so that it outlives the framework's buffers.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct InfoValue {
    enum class Kind { number, string, date, data, other };
    Kind kind = Kind::other;
    double number = 0;  // number; date: seconds since 1970
    std::string text;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // data (shared: artwork can be megabytes)
};

class NowPlayingInfo {
public:
    static NowPlayingInfo copy(const KorvidMRInfo& info);

    void set(std::string key, InfoValue value) { entries_[std::move(key)] = std::move(value); }
    const InfoValue* find(std::string_view key) const;

    // The entry as a non-empty string.
    std::optional<std::string> nonEmptyString(std::string_view key) const;
    // The entry as a number that is neither infinite nor NaN; strings of
    // digits, dates and other kinds do not count.
    std::optional<double> finiteNumber(std::string_view key) const;

private:
    std::map<std::string, InfoValue, std::less<>> entries_;
};

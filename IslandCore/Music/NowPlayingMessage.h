#pragma once

// One decoded line of the now-playing adapter.

#include "IslandCore/Music/NowPlayingSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct NowPlayingMessage {
    // The session now; no snapshot means nothing is playing. The artwork
    // bytes (an encoded image file) travel beside the snapshot, only when
    // the artwork changed.
    struct State {
        std::optional<NowPlayingSnapshot> snapshot;
        std::optional<std::vector<uint8_t>> artwork;
        friend bool operator==(const State&, const State&) = default;
    };
    // The adapter's answer to one command line.
    struct Ack {
        std::string command;
        bool ok = false;
        friend bool operator==(const Ack&, const Ack&) = default;
    };
    struct Error {
        std::string message;
        friend bool operator==(const Error&, const Error&) = default;
    };

    std::variant<State, Ack, Error> value;

    friend bool operator==(const NowPlayingMessage&, const NowPlayingMessage&) = default;
};

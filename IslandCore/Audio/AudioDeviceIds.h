#pragma once

// Our identities of the sound server's devices. The server numbers sinks and
// sources apart, and its first sink is number 0, which the sound section reads
// as "no device"; so each device gets an id of ours, handed out per kind and
// name on first sight, from 1 up, and kept for the life of the registry (a
// device that comes back gets its old id).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

class AudioDeviceIds {
public:
    enum class Kind { sink, source };

    uint32_t id(Kind kind, const std::string& name);
    // The kind and name behind an id we handed out.
    std::optional<std::pair<Kind, std::string>> lookup(uint32_t id) const;

private:
    std::map<std::pair<Kind, std::string>, uint32_t> ids_;
    std::map<uint32_t, std::pair<Kind, std::string>> names_;
    uint32_t next_ = 1;
};

#pragma once

// Records the sounds asked for, in order.

#include "Platform/SoundPlayer.h"

#include <string>
#include <vector>

class FakeSoundPlayer final : public SoundPlayer {
public:
    void play(std::string_view name) override { played.emplace_back(name); }
    std::vector<std::string> played;
};

#pragma once

// Plays named sounds through libcanberra from the freedesktop sound theme. The
// context is made on first use; without a sound server nothing plays.

#include "Platform/SoundPlayer.h"

#include <mutex>

struct ca_context;

class CanberraSoundPlayer final : public SoundPlayer {
public:
    CanberraSoundPlayer() = default;
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    void play(std::string_view name) override;

private:
    std::mutex mutex_;
    ca_context* context_ = nullptr;
    bool failed_ = false;
};

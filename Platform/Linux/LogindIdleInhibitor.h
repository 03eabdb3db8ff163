#pragma once

// A logind inhibitor lock ("idle", who "Korvid", why "Korvid Keep Awake",
// mode "block"), held as the descriptor logind hands out and ended by closing
// it. Only idle is held: the user's own Suspend still works. The display
// kind also asks the session's screen saver (org.freedesktop.ScreenSaver)
// not to blank, where one answers.
// Calls block for a few seconds at most; main thread only.

#include "Platform/IdleInhibitor.h"
#include "Platform/Linux/UniqueFd.h"

#include <cstdint>
#include <optional>

struct sd_bus;

class LogindIdleInhibitor final : public IdleInhibitor {
public:
    LogindIdleInhibitor() = default;
    ~LogindIdleInhibitor() override;
    LogindIdleInhibitor(const LogindIdleInhibitor&) = delete;
    LogindIdleInhibitor& operator=(const LogindIdleInhibitor&) = delete;

    int hold(bool display) override;
    void release() override;

    static constexpr const char* kWhat = "idle";
    static constexpr const char* kWho = "Korvid";
    static constexpr const char* kWhy = "Korvid Keep Awake";

private:
    UniqueFd lock_;
    // Screen savers end an inhibition when its caller leaves the bus: the
    // connection stays open while the cookie is held.
    sd_bus* session_ = nullptr;
    std::optional<uint32_t> screenSaverCookie_;
};

#pragma once

// The AI usage meters and Claude activity of the running application:
// countwell is the program beside Korvid's own (the folder of
// /proc/self/exe), its children get the application's environment unchanged,
// its archive lives in the support folder; Claude Code's logs are followed
// with inotify. Both services are installed as their shared instances, and
// following starts at once by its setting. Made once by main() after the
// shared services it uses.

#include "Platform/SoundPlayer.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"

#include <filesystem>
#include <memory>

class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class Workspace;

class AIUsageStartup {
public:
    AIUsageStartup(MainQueue& queue, SettingsStore& settings, LiveActivityCenter& activities, Workspace& workspace);
    ~AIUsageStartup();
    AIUsageStartup(const AIUsageStartup&) = delete;
    AIUsageStartup& operator=(const AIUsageStartup&) = delete;

    // The folder of the running program; empty when it cannot be read.
    static std::filesystem::path programFolder();

private:
    // Plays through whatever sound player App/ installed at the moment of playing.
    struct InstalledSounds final : SoundPlayer {
        void play(std::string_view name) override {
            if (SoundPlayer* player = SoundPlayer::installed(); player && player != this) player->play(name);
        }
    };

    InstalledSounds sounds_;
    std::unique_ptr<AIUsageService> usage_;
    std::unique_ptr<ScopedShared<AIUsageService>> usageShared_;
    std::unique_ptr<ClaudeActivityService> claude_;
    std::unique_ptr<ScopedShared<ClaudeActivityService>> claudeShared_;
};

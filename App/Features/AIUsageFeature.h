#pragma once

// The AI usage section and Claude Code's activity wings: countwell is the
// program beside Korvid's own, its children get the application's environment
// unchanged, its archive lives in the support folder; Claude Code's logs are
// followed with inotify, starting at once as its setting says. The section's
// module supervises countwell while the section is enabled.
//
//   AIUsageFeature aiUsage({mainQueue, settings, liveActivities, workspace, sounds,
//                           LineStreamProcess::factory(mainQueue)});

#include "App/Features/Feature.h"
#include "Platform/LineStreamChild.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"

class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class SoundPlayer;
class Workspace;

class AIUsageFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        SoundPlayer& sounds;
        // Makes countwell's watch process.
        LineStreamChild::Factory children;
    };

    explicit AIUsageFeature(Backends backends);

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    AIUsageService& usage() { return usage_; }
    ClaudeActivityService& claude() { return claude_; }

private:
    AIUsageService usage_;
    ClaudeActivityService claude_;
};

#include "App/AIUsageStartup.h"

#include "Platform/Linux/InotifyFileWatcher.h"
#include "Services/Shell/AppPaths.h"
#include "Platform/Linux/LineStreamProcess.h"

#include <system_error>

AIUsageStartup::AIUsageStartup(MainQueue& queue, SettingsStore& settings, LiveActivityCenter& activities,
                               Workspace& workspace) {
    usage_ = std::make_unique<AIUsageService>(
        AIUsageService::Backends{queue, settings, activities, sounds_, workspace, LineStreamProcess::factory(queue)},
        AIUsageService::Configuration{programFolder() / "countwell", {}, AppPaths::support()});
    usageShared_ = std::make_unique<ScopedShared<AIUsageService>>(*usage_);
    claude_ = std::make_unique<ClaudeActivityService>(
        ClaudeActivityService::Backends{queue, settings, activities, sounds_, InotifyFileWatcher::factory(queue)},
        ClaudeActivityService::defaultLogFolder());
    claudeShared_ = std::make_unique<ScopedShared<ClaudeActivityService>>(*claude_);
    claude_->refresh();
}

AIUsageStartup::~AIUsageStartup() {
    claudeShared_.reset();
    claude_.reset();
    usageShared_.reset();
    usage_.reset();
}

std::filesystem::path AIUsageStartup::programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

#include "Platform/Linux/ModuleShareTargets.h"

#include "Platform/Linux/ChildProcess.h"

#include <string>

ModuleShareTargets::Module& ModuleShareTargets::programModule() {
    static Module module("The share menu's application list");
    return module;
}

ModuleShareTargets::ModuleShareTargets(Module& module) : module_(module) {}

bool ModuleShareTargets::canEmail() { return ChildProcess::findProgram("xdg-email").has_value(); }

bool ModuleShareTargets::email(const std::vector<std::filesystem::path>& files) {
    if (!canEmail() || files.empty()) return false;
    std::vector<std::string> arguments{"xdg-email"};
    for (const auto& file : files) {
        arguments.push_back("--attach");
        arguments.push_back(file.string());
    }
    return !ChildProcess::launchDetached(arguments);
}

std::vector<DesktopEntry> ModuleShareTargets::applicationsFor(const std::vector<std::filesystem::path>& files) {
    // No files, no question: nothing is loaded.
    if (files.empty()) return {};
    const ShareModuleEntry* entry = module_.entry();
    return entry ? entry->applicationsFor(files) : std::vector<DesktopEntry>{};
}

bool ModuleShareTargets::open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) {
    const ShareModuleEntry* entry = module_.entry();
    return entry && entry->open(application, files);
}

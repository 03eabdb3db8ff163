#pragma once

// What the share module (libKorvidShare.so, GIO's application registry)
// exports: a table with the registry's two calls, as ShareTargets describes
// them (applicationsFor, open). Main thread only.

#include "IslandCore/Foundation/DesktopEntry.h"
#include "Platform/Linux/ModuleEntryHeader.h"

#include <filesystem>
#include <vector>

struct ShareModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidShareModule";
    static constexpr const char* kFileName = "libKorvidShare.so";

    ModuleEntryHeader header{kVersion, sizeof(ShareModuleEntry)};
    std::vector<DesktopEntry> (*applicationsFor)(const std::vector<std::filesystem::path>& files) = nullptr;
    bool (*open)(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) = nullptr;
};

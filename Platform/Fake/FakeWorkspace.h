#pragma once

// A workspace whose installed applications the test lists, and which
// records what it was asked to open.

#include "Platform/Workspace.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeWorkspace final : public Workspace {
public:
    std::optional<DesktopEntry> application(std::string_view applicationID) override {
        std::lock_guard lock(mutex_);
        auto it = applications_.find(std::string(applicationID));
        if (it == applications_.end()) return std::nullopt;
        return it->second;
    }

    // Installs `entry` under its id.
    void install(DesktopEntry entry) {
        std::lock_guard lock(mutex_);
        applications_[entry.id] = std::move(entry);
    }

    bool openFile(const std::filesystem::path& path) override {
        openedFiles.push_back(path);
        return true;
    }
    std::optional<DesktopEntry> applicationToOpen(const URL& url) override {
        std::lock_guard lock(mutex_);
        if (!url.scheme()) return std::nullopt;
        std::string scheme = *url.scheme();
        for (char& c : scheme)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        auto it = schemeHandlers.find(scheme);
        if (it == schemeHandlers.end()) return std::nullopt;
        return it->second;
    }
    // The application that opens links of a lower-case scheme.
    std::map<std::string, DesktopEntry> schemeHandlers;

    std::optional<DesktopEntry> defaultApplication(std::string_view mimeType) override {
        std::lock_guard lock(mutex_);
        auto it = mimeHandlers.find(std::string(mimeType));
        if (it == mimeHandlers.end()) return std::nullopt;
        return it->second;
    }
    // The default application of a MIME type.
    std::map<std::string, DesktopEntry> mimeHandlers;

    bool openURL(const URL& url) override {
        openedURLs.push_back(url.absoluteString());
        return true;
    }

    bool launchApplication(const DesktopEntry& entry) override {
        launchedApplications.push_back(entry.id);
        return true;
    }
    bool revealFile(const std::filesystem::path& path) override {
        revealedFiles.push_back(path);
        return true;
    }

    std::vector<std::filesystem::path> openedFiles;
    std::vector<std::string> openedURLs;
    std::vector<std::string> launchedApplications;
    std::vector<std::filesystem::path> revealedFiles;

private:
    std::mutex mutex_;
    std::map<std::string, DesktopEntry> applications_;
};

#pragma once

// Share targets the test lists, recording what was shared.

#include "Platform/ShareTargets.h"

#include <string>
#include <utility>

class FakeShareTargets final : public ShareTargets {
public:
    bool canEmail() override { return mailer; }
    bool email(const std::vector<std::filesystem::path>& files) override {
        emailed.push_back(files);
        return mailer;
    }
    std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>&) override {
        return applications;
    }
    bool open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) override {
        opened.emplace_back(application.id, files);
        return true;
    }

    bool mailer = false;
    std::vector<DesktopEntry> applications;
    std::vector<std::vector<std::filesystem::path>> emailed;
    std::vector<std::pair<std::string, std::vector<std::filesystem::path>>> opened;
};

#pragma once

// Stand-ins for what the local API drives, shared by the service tests and
// the api-harness program: the island (through IslandCommands' hooks), the
// music player, the shelf and the consent window.

#include "Services/API/APIConsentPresenter.h"
#include "Services/API/APIMusic.h"
#include "Services/API/APIShelf.h"
#include "Services/Island/IslandCommands.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace APITesting {

// An island with a fixed list of sections; open and closed by the hooks,
// telling onStateChange as the island does.
class FakeIsland {
public:
    explicit FakeIsland(std::vector<std::string> sections = {"music", "shelf", "timer"})
        : sections_(std::move(sections)) {
        IslandCommands& commands = IslandCommands::shared();
        commands.open = [this] { change(true, selected_.value_or(sections_.empty() ? "" : sections_.front())); };
        commands.dismiss = [this] {
            if (open_) change(false, selected_.value_or(""));
        };
        commands.present = [this](const std::string& section) { change(true, section); };
        commands.isOpen = [this] { return open_; };
        commands.currentSection = [this] { return selected_; };
        commands.sections = [this] { return sections_; };
    }
    ~FakeIsland() {
        IslandCommands& commands = IslandCommands::shared();
        commands.open = nullptr;
        commands.dismiss = nullptr;
        commands.present = nullptr;
        commands.isOpen = nullptr;
        commands.currentSection = nullptr;
        commands.sections = nullptr;
    }
    FakeIsland(const FakeIsland&) = delete;
    FakeIsland& operator=(const FakeIsland&) = delete;

    bool isOpen() const { return open_; }

private:
    void change(bool open, const std::string& section) {
        const bool changed = open != open_ || (open && section != selected_);
        open_ = open;
        if (!section.empty()) selected_ = section;
        if (changed) IslandCommands::shared().onStateChange(open_, selected_);
    }

    std::vector<std::string> sections_;
    bool open_ = false;
    std::optional<std::string> selected_;
};

class FakeMusic final : public APIMusic {
public:
    const Published<std::optional<NowPlayingSnapshot>>& snapshot() const override { return snapshot_; }
    void send(const NowPlayingService::Command& command) override { sent.push_back(command); }
    void skip(double seconds) override { skipped.push_back(seconds); }

    void set(std::optional<NowPlayingSnapshot> snapshot) { snapshot_.set(std::move(snapshot)); }

    std::vector<NowPlayingService::Command> sent;
    std::vector<double> skipped;

private:
    Published<std::optional<NowPlayingSnapshot>> snapshot_;
};

// Counts what it is given as the shelf does: one item for a text or a link,
// one batch for the existing regular files and folders.
class FakeShelf final : public APIShelf {
public:
    int64_t add(const std::optional<std::string>& text, const std::optional<std::string>& link,
                const std::optional<std::vector<std::string>>& files) override {
        calls.push_back({text, link, files});
        if (text || link) return 1;
        if (!files) return 0;
        return regularFilesAndFolders(*files).empty() ? 0 : 1;
    }
    struct Call {
        std::optional<std::string> text, link;
        std::optional<std::vector<std::string>> files;
    };
    std::vector<Call> calls;
};

// Records the questions; the test (or the harness) answers through `answer`.
class RecordingPresenter final : public APIConsentPresenter {
public:
    void show(const APIConsentQuestion& question, std::function<void(bool)> answerFunction) override {
        shown.push_back(question);
        answer = std::move(answerFunction);
        allowEnabled = false;
        onScreen = true;
        if (onShow) onShow(question);
    }
    void enableAllow() override {
        allowEnabled = true;
        if (onAllowEnabled) onAllowEnabled();
    }
    void close() override { onScreen = false; }

    std::vector<APIConsentQuestion> shown;
    std::function<void(bool)> answer;
    bool allowEnabled = false;
    bool onScreen = false;
    std::function<void(const APIConsentQuestion&)> onShow;
    std::function<void()> onAllowEnabled;
};

}  // namespace APITesting

#pragma once

// Watchers whose events the test sends. The factory records every watcher it
// made; each records the folders it watches and refuses the ones in
// `unwatchable`. send() hands a batch to the watcher's handler at once.

#include "Platform/FileWatcher.h"

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

class FakeFileWatchers {
public:
    class Watcher final : public FileWatcher {
    public:
        Watcher(FakeFileWatchers& owner, Handler handler) : owner_(owner), handler_(std::move(handler)) {}
        ~Watcher() override { std::erase(owner_.live_, this); }

        bool watch(const std::filesystem::path& folder) override {
            if (owner_.unwatchable.contains(folder)) return false;
            folders.insert(folder);
            return true;
        }
        void send(const std::vector<Event>& events) { handler_(events); }

        std::set<std::filesystem::path> folders;

    private:
        FakeFileWatchers& owner_;
        Handler handler_;
    };

    FileWatcher::Factory factory() {
        return [this](FileWatcher::Handler handler) {
            auto watcher = std::make_unique<Watcher>(*this, std::move(handler));
            live_.push_back(watcher.get());
            ++made;
            return watcher;
        };
    }

    // The watcher alive now (the service keeps at most one), or null.
    Watcher* current() const { return live_.empty() ? nullptr : live_.back(); }

    // Sends a change of each file, as one batch, to the current watcher.
    void changed(const std::vector<std::filesystem::path>& files) {
        std::vector<FileWatcher::Event> events;
        for (const auto& file : files) events.push_back({file, false, false});
        current()->send(events);
    }

    std::set<std::filesystem::path> unwatchable;
    int made = 0;

private:
    std::vector<Watcher*> live_;
};

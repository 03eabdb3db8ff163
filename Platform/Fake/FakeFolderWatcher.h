#pragma once

// Records the folders watched; tests send changes to the current watch.

#include "Platform/FolderWatcher.h"

#include <memory>

class FakeFolderWatcher final : public FolderWatcher {
public:
    std::optional<Cancellable> watch(const std::filesystem::path& folder, Handler onEvents) override {
        watched.push_back(folder);
        if (failing) return std::nullopt;
        auto handler = std::make_shared<Handler>(std::move(onEvents));
        current_ = handler;
        return Cancellable([handler] { *handler = nullptr; });
    }

    // Delivers to the live watch, if any.
    void send(const std::vector<DownloadFolderEvent>& events) {
        if (auto handler = current_.lock(); handler && *handler) (*handler)(events);
    }
    bool isWatching() const {
        auto handler = current_.lock();
        return handler && *handler;
    }

    std::vector<std::filesystem::path> watched;
    bool failing = false;

private:
    std::weak_ptr<Handler> current_;
};

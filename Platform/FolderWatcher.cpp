#include "Platform/FolderWatcher.h"

FolderWatcher& FolderWatcher::unavailable() {
    struct None final : FolderWatcher {
        std::optional<Cancellable> watch(const std::filesystem::path&, Handler) override { return std::nullopt; }
    };
    static None none;
    return none;
}

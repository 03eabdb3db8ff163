#include "Platform/Workspace.h"

#include <atomic>

namespace {

class NoWorkspace final : public Workspace {
public:
    std::optional<DesktopEntry> application(std::string_view) override { return std::nullopt; }
};

std::atomic<Workspace*> gShared{nullptr};

}  // namespace

Workspace& Workspace::shared() {
    static NoWorkspace none;
    Workspace* workspace = gShared.load();
    return workspace ? *workspace : none;
}

Workspace* Workspace::setShared(Workspace* workspace) { return gShared.exchange(workspace); }

#include "Platform/Workspace.h"

namespace {

class NoWorkspace final : public Workspace {
public:
    std::optional<DesktopEntry> application(std::string_view) override { return std::nullopt; }
};

}  // namespace

Workspace& Workspace::unavailable() {
    static NoWorkspace none;
    return none;
}

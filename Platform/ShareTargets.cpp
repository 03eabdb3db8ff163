#include "Platform/ShareTargets.h"

namespace {

class NoShareTargets final : public ShareTargets {
public:
    bool canEmail() override { return false; }
    bool email(const std::vector<std::filesystem::path>&) override { return false; }
    std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>&) override { return {}; }
    bool open(const DesktopEntry&, const std::vector<std::filesystem::path>&) override { return false; }
};

}  // namespace

ShareTargets& ShareTargets::unavailable() {
    static NoShareTargets none;
    return none;
}

#pragma once

// ShareTargets of the desktop: e-mail through xdg-email (one --attach per
// file; offered only when xdg-email is installed), and the applications for
// the files' type from the share module (GIO's application registry in
// libKorvidShare.so), loaded at the first question about applications. When
// the module cannot be loaded (logged once, see BackendModule) there are no
// applications to offer and none is started; e-mail works all the same. The
// same holds while the session bus does not answer: the module makes GIO's
// connection to it off the main thread and waits for it only briefly, once
// (GioSessionBus::kShortWait). Main thread only.

#include "Platform/Linux/BackendModule.h"
#include "Platform/Linux/ShareModuleEntry.h"
#include "Platform/ShareTargets.h"

class ModuleShareTargets final : public ShareTargets {
public:
    using Module = LoadableModule<ShareModuleEntry>;

    // The share module of the running program.
    static Module& programModule();

    explicit ModuleShareTargets(Module& module = programModule());
    ModuleShareTargets(const ModuleShareTargets&) = delete;
    ModuleShareTargets& operator=(const ModuleShareTargets&) = delete;

    bool canEmail() override;
    bool email(const std::vector<std::filesystem::path>& files) override;
    std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>& files) override;
    bool open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) override;

private:
    Module& module_;
};

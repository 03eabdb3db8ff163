// End to end on a private X desktop: the real active-window source and
// desktop-entry lookup name the application in front, and the profile
// service switches as windows are activated.

#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "tests/Services/Profiles/ProfilesTestBench.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

using ProfilesTesting::ProfilesBench;
namespace fs = std::filesystem;

// Runs a program to its end with DISPLAY set; whether it exited with 0.
bool run(const std::string& display, std::vector<std::string> arguments) {
    std::vector<std::string> environment{"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ProfilesX11Test : public ProfilesBench {};

TEST_F(ProfilesX11Test, ActivatingWindowsSwitchesProfiles) {
    for (const char* program : {"Xvfb", "openbox", "xterm", "xdotool"})
        if (!TestComponents::findProgram(program)) {
            if (TestComponents::inCI()) FAIL() << program << " is missing";
            GTEST_SKIP() << program << " is missing";
        }
    OpenboxDesktop x("1280x800x24");
    if (!x.ready()) {
        if (TestComponents::inCI()) FAIL() << x.failure();
        GTEST_SKIP() << x.failure();
    }

    XdgWorkspace applications({fs::path(TestPaths::fixtures()) / "profiles"});
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                x.display().c_str());
    ASSERT_TRUE(activity.isAvailable());
    context = std::make_unique<ContextService>(ContextService::Sources{queue, *settings, activity, applications, audio,
                                                                       cameras, screens, std::nullopt, std::nullopt,
                                                                       std::nullopt, std::nullopt});
    settings->profileHoldSeconds.set(0.5);
    start();
    postWing("downloads", 60);

    std::error_code error;
    std::vector<std::unique_ptr<ChildProcess>> terminals;
    for (const char* cls : {"Code", "vlc"}) {
        ChildProcessOptions options;
        options.executable = *TestComponents::findProgram("xterm");
        options.arguments = {"-class", cls, "-e", "sleep", "60"};
        options.environment = {{"DISPLAY", x.display()}};
        terminals.push_back(ChildProcess::spawn(options, error));
        ASSERT_TRUE(terminals.back()) << error.message();
    }

    // Virtual time follows real time roughly while waiting for the X events.
    auto waitFor = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            queue.advance(0.05);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    auto profile = [&] { return service->decision().value(); };

    // Both windows shown first: openbox ignores the activation of a window it
    // does not manage yet, and gives the focus to each new window it shows.
    // A viewable window is one openbox has framed and mapped.
    for (const char* cls : {"^Code$", "^vlc$"})
        ASSERT_TRUE(run(x.display(), {"xdotool", "search", "--sync", "--onlyvisible", "--class", cls})) << cls;

    ASSERT_TRUE(run(x.display(),
                    {"xdotool", "search", "--sync", "--onlyvisible", "--class", "^Code$", "windowactivate", "--sync"}));
    ASSERT_TRUE(waitFor([&] { return profile().profileID == "coding"; }))
        << "in front: " << context->snapshot.value().frontmostBundleID.value_or("<none>");
    EXPECT_EQ(profile().ruleID, "builtin.coding");
    EXPECT_EQ(context->snapshot.value().frontmostBundleID, "code");
    EXPECT_TRUE(activities.activity("downloads"));
    EXPECT_TRUE(queuedPriority("downloads"));

    ASSERT_TRUE(run(x.display(),
                    {"xdotool", "search", "--sync", "--onlyvisible", "--class", "^vlc$", "windowactivate", "--sync"}));
    ASSERT_TRUE(waitFor([&] { return profile().profileID == "media"; }));
    EXPECT_EQ(context->snapshot.value().frontmostBundleID, "vlc");
    EXPECT_FALSE(queuedPriority("downloads")) << "the media profile holds the downloads wing back";

    service.reset();
    context.reset();
}

}  // namespace

// Profiles: one ContextService::refresh on the real backends of this
// machine (the X11 active window when DISPLAY is set, the installed desktop
// entries, the sound server, /proc for cameras), with the camera answer
// cached as after no inotify event, and with a full /proc rescan each time.

#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ProcCameraActivity.h"
#include "Platform/Linux/Modules/PulseAudioHardware.h"
#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Services/Profiles/ContextService.h"
#include "Settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Reads the process table on every question, as after an open or close.
class RescanningCameras final : public CameraActivity {
public:
    bool inUse() override { return ProcCameraActivity::scan("/proc", "/dev"); }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

private:
    Subject<std::monostate> changed_;
};

void refresh(benchmark::State& state, bool rescan) {
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path());
    X11DesktopActivity desktop([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    XdgWorkspace workspace(XdgWorkspace::dataFoldersFromEnvironment());
    PulseAudioHardware audio(queue);
    ProcCameraActivity cached([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    RescanningCameras rescanning;
    FakeScreens screens;
    screens.setScreens({FakeScreens::screen("eDP-1", 1, Rect(0, 0, 1920, 1080))});
    ContextService context({queue, settings, desktop, workspace, audio,
                            rescan ? static_cast<CameraActivity&>(rescanning) : cached, screens, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt});
    context.start();
    queue.runDue();
    for (auto _ : state) {
        context.refresh();
        benchmark::DoNotOptimize(context.snapshot.value());
    }
    state.SetLabel(desktop.isAvailable() ? "X11" : "no display");
}

void BM_ContextRefresh(benchmark::State& state) { refresh(state, false); }
void BM_ContextRefreshWithProcRescan(benchmark::State& state) { refresh(state, true); }

BENCHMARK(BM_ContextRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContextRefreshWithProcRescan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

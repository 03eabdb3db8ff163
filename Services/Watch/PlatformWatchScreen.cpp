#include "Services/Watch/PlatformWatchScreen.h"

#include "Platform/ThisProcess.h"
#include "Services/Watch/WatchImageSupport.h"

#include <cstdint>

std::optional<std::vector<WatchWindow>> PlatformWatchScreen::windows(bool offScreenToo) {
    auto infos = windows_.allWindows();
    if (!infos) return std::nullopt;
    std::vector<WatchWindow> out;
    out.reserve(infos->size());
    const std::int64_t ownPID = ThisProcess::id();
    for (const WindowInfo& info : *infos) {
        if (!offScreenToo && !info.onScreen) continue;
        // Korvid's own windows (the island, the editor itself, settings) are never watched.
        if (info.sample.ownerPID == ownPID) continue;
        const WindowSample& sample = info.sample;
        // X11 window ids are 29-bit numbers; anything larger is not a window of ours to watch.
        if (sample.id > 0xFFFFFFFFull) continue;
        WatchWindow window;
        window.windowID = static_cast<std::uint32_t>(sample.id);
        window.title = info.title;
        window.frame = sample.bounds;
        window.layer = sample.layer;
        window.application = applicationOf(info);
        out.push_back(std::move(window));
    }
    return out;
}

std::string PlatformWatchScreen::recognizeText(const RasterImage& image) {
    if (!image.isValid()) return {};
    return recognizer_.recognize(WatchImageSupport::preparedForRecognition(image), {});
}

std::optional<WatchWindow::Application> PlatformWatchScreen::applicationOf(const WindowInfo& window) {
    const std::optional<std::string> id = workspace_.applicationID(window.identity());
    if (!id) return std::nullopt;
    const auto entry = workspace_.application(*id);
    return WatchWindow::Application{*id, entry && !entry->name.empty() ? entry->name : *id};
}

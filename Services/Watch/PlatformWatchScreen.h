#pragma once

// The watch screen over the platform: windows from a WindowList with their
// application, pixels from a WindowCapture, text from a TextRecognizer after
// the watches' fixed preparation.

#include "Platform/TextRecognizer.h"
#include "Platform/WindowCapture.h"
#include "Platform/WindowList.h"
#include "Platform/Workspace.h"
#include "Services/Watch/WatchScreen.h"

class PlatformWatchScreen final : public WatchScreen {
public:
    PlatformWatchScreen(WindowList& windows, WindowCapture& capture, TextRecognizer& recognizer, Workspace& workspace)
        : windows_(windows), capture_(capture), recognizer_(recognizer), workspace_(workspace) {}

    std::optional<std::vector<WatchWindow>> windows(bool offScreenToo) override;
    double scale(const WatchWindow& window) override { return capture_.scale(window.windowID); }
    std::optional<RasterImage> capture(const WatchWindow& window, const Rect& pixels) override {
        return capture_.capture(window.windowID, pixels);
    }
    std::string recognizeText(const RasterImage& image) override;

    // The application of a window: its desktop-file id (the workspace's
    // application-identity rule) and the entry's name, else the id.
    std::optional<WatchWindow::Application> applicationOf(const WindowInfo& window);

private:
    WindowList& windows_;
    WindowCapture& capture_;
    TextRecognizer& recognizer_;
    Workspace& workspace_;
};

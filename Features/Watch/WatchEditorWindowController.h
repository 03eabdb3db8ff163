#pragma once

// The one watch editor window: a titled, closable, resizable window (no
// minimise button), at least 760 × 560 points, first 880 × 700 (and placed
// clear of the island as it is shown, as all of Korvid's windows are).
// Every show() puts a fresh editor in it for a new watch (none), a template
// or a watch to edit; closing hides the window, which is kept and reused
// with its size and place, until the controller goes; one shrunk below the
// least size comes back at the first size. Showing closes an open island
// first. Escape that no control took cancels the editor, as its Cancel
// buttons do. Main thread.

#include "IslandCore/Watch/RegionWatch.h"
#include "IslandCore/Watch/WatchTemplate.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class WatchEditorView;
class WatchService;
class Workspace;

class WatchEditorWindowController {
public:
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 560;
    static constexpr int initialWidth = 880;
    static constexpr int initialHeight = 700;

    // The editors work on `service` and show the applications' icons from
    // `workspace`; both must outlive the controller.
    WatchEditorWindowController(WatchService& service, Workspace& workspace);
    ~WatchEditorWindowController();
    WatchEditorWindowController(const WatchEditorWindowController&) = delete;
    WatchEditorWindowController& operator=(const WatchEditorWindowController&) = delete;

    void show(const std::optional<RegionWatch>& watch, const std::optional<WatchTemplate>& watchTemplate);
    // Hides the window (its editor stays until the next show()).
    void close();

    QWidget* window() const { return window_.data(); }
    WatchEditorView* view() const;

private:
    WatchService& service_;
    Workspace& workspace_;
    QPointer<QWidget> window_;
    QPointer<WatchEditorView> view_;
};

#pragma once

// Gives the shelf module its views: the peek row on hover and the grid when
// the island is opened, and the tiles their context menu. App/ calls this
// once at start-up, after the registry exists.

class FeatureRegistry;
class Pasteboard;
class PdfDocuments;
class SettingsStore;
class ShareTargets;
class ShelfService;
class Workspace;

namespace ShelfViews {

// What the tiles' menu and the preview use: the menu copies to `pasteboard`,
// opens with `workspace` (as do the pinned folders of the full view) and
// shares through `shareTargets`; the preview reads PDF pages with `pdfs`. All
// must outlive the views.
struct MenuBackends {
    Pasteboard& pasteboard;
    PdfDocuments& pdfs;
    Workspace& workspace;
    ShareTargets& shareTargets;
};

void registerViews(FeatureRegistry& registry, ShelfService& shelf, SettingsStore& settings, MenuBackends menu);
// Closes the preview window (at quit, before what it reads goes away).
void closePreview();

}  // namespace ShelfViews

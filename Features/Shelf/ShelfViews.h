#pragma once

// Gives the shelf module its views: the peek row on hover and the grid when
// the island is opened, and the tiles their context menu. App/ calls this
// once at start-up, after the registry and the shelf are installed.

class FeatureRegistry;
class Pasteboard;
class PdfDocuments;
class SettingsStore;
class ShelfService;

namespace ShelfViews {

// The menu copies to `pasteboard`; the preview reads PDF pages with `pdfs`.
// Both must outlive the views.
void registerViews(FeatureRegistry& registry, ShelfService& shelf, SettingsStore& settings, Pasteboard& pasteboard,
                   PdfDocuments& pdfs);
// Closes the preview window (at quit, before what it reads goes away).
void closePreview();

}  // namespace ShelfViews

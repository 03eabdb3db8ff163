#pragma once

// A settings page as the user sees it: opened in the settings window (780 ×
// 500, not resizable), checked with ViewFit and ViewWords, and with KORVID_VIEW_PNG_DIR set
// saved there as settings-<page>.png, scrolled to the top and, when the page
// is longer than the window, once more scrolled to its end.
//
//   SettingsPages::registerPage(SettingsPage::aiUsage, [&] { return new AIUsageSettingsView(...); });
//   const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::aiUsage);
//
// The page's view is made the way the window makes it (its registered factory
// or the built-in one); the window is deleted afterwards, so no page outlives
// what the test made it over.

#include "IslandCore/Settings/SettingsPage.h"
#include "tests/UI/Gallery/ViewFit.h"

#include <functional>

namespace SettingsGallery {

// `settle` lets the page catch up (the test's queue); Qt's events are processed anyway.
ViewFit::Findings shoot(SettingsPage page, const std::function<void()>& settle = {});

}  // namespace SettingsGallery

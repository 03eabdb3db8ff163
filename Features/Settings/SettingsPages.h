#pragma once

// Which view the settings window shows for each page. The pages of this area
// are built in; a page that belongs to another area (profiles, API, AI usage)
// is registered by whoever can build it, usually its feature in App/:
//
//   SettingsPages::registerPage(SettingsPage::profiles, [this, &registry] {
//       return new ProfilesSettingsView({settings_, *profiles_, registry, queue_, apps});
//   });
//
// The window calls the factory each time the page is selected and deletes the
// view when another page is selected, so a page starts with fresh state every
// time. A page without a view shows a placeholder. Main thread only.

#include "IslandCore/Settings/SettingsPage.h"

#include <QColor>

#include <functional>
#include <optional>

class FeatureRegistry;
class HotKeyCenter;
class LoginItem;
class LyricsService;
class NowPlayingService;
class QWidget;
class Screens;
class ShelfService;
class Workspace;

namespace SettingsPages {

using Factory = std::function<QWidget*()>;

// The backends this area's own pages read, given by App/ at start-up (tests
// give Fakes). Missing ones read as empty: no login item, no screens, no
// music source, lyrics cache or shelf destinations; the sections and
// shortcuts pages show the placeholder without theirs.
struct Context {
    const Screens* screens = nullptr;
    LoginItem* loginItem = nullptr;
    const FeatureRegistry* registry = nullptr;
    HotKeyCenter* hotKeys = nullptr;
    // Where the shelf page's "Show Files" reveals the shelf's folder.
    Workspace* workspace = nullptr;
    // The music page's source and watch log, and its lyrics host and cache.
    NowPlayingService* nowPlaying = nullptr;
    const LyricsService* lyrics = nullptr;
    // The shelf page's pinned folders.
    ShelfService* shelf = nullptr;
    // The general page's "Show Welcome" and "Check for Updates".
    std::function<void()> showWelcome;
    std::function<void()> checkForUpdates;
    // After "Reset all settings": the owners that do not observe their
    // settings apply them again (the local API, the notification mirror,
    // the copy toast, Claude's activity).
    std::function<void()> applyAfterReset;
    // Whether the desktop asks for reduced motion (asked when the page is built).
    std::function<bool()> reduceMotion;
    // The now-playing glow colour, when music is known.
    std::function<std::optional<QColor>()> artworkColour;
};
void setContext(Context context);
const Context& context();

// Replaces the view of `page`; an empty factory gives it back its own (or the placeholder).
void registerPage(SettingsPage page, Factory factory);
bool isRegistered(SettingsPage page);

// A new view for `page`, owned by the caller.
QWidget* make(SettingsPage page);

}  // namespace SettingsPages

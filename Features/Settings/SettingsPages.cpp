#include "Features/Settings/SettingsPages.h"

#include "Features/Settings/AdvancedSettingsView.h"
#include "Features/Settings/AppearanceSettingsView.h"
#include "Features/Settings/GeneralSettingsView.h"
#include "Features/Settings/HoverSettingsView.h"
#include "Features/Settings/MusicSettingsView.h"
#include "Features/Settings/SectionsSettingsView.h"
#include "Features/Settings/SettingsForm.h"
#include "Features/Settings/ShelfSettingsView.h"
#include "Features/Settings/ShortcutsSettingsView.h"
#include "Platform/LoginItem.h"
#include "Platform/RandomUUID.h"
#include "Platform/Workspace.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace SettingsPages {

namespace {

Context& currentContext() {
    static Context shared;
    return shared;
}

std::map<SettingsPage, Factory>& registered() {
    static std::map<SettingsPage, Factory> factories;
    return factories;
}

QWidget* placeholder(SettingsPage page) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("settingsPlaceholder"));
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(SettingsForm::text("These settings are not available in this version."), view);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SettingsForm::secondaryColor(palette));
    label->setPalette(palette);
    layout->addWidget(label);
    view->setAccessibleName(QString::fromUtf8(SettingsPageSupport::toString(page).data()));
    return view;
}

MusicSettingsView::Music music() {
    MusicSettingsView::Music music;
    if (NowPlayingService* nowPlaying = currentContext().nowPlaying) {
        music.source = &nowPlaying->source();
        music.continueWatchLog = [nowPlaying] { nowPlaying->continueWatchLog(); };
    }
    if (const LyricsService* lyrics = currentContext().lyrics) {
        music.clearLyricsCache = [lyrics] { lyrics->clearCache(); };
        music.lyricsHost = lyrics->lookupHost();
    }
    return music;
}

ShelfSettingsView::Shelf shelf() {
    ShelfSettingsView::Shelf shelf;
    if (ShelfService* service = currentContext().shelf) {
        shelf.destinations = [service] { return service->pinnedFolders(); };
        shelf.addDestination = [service] { service->addDestination(); };
        shelf.removeDestination = [service](const std::filesystem::path& folder) {
            service->removeDestination(folder);
        };
    }
    shelf.showShelfFiles = [] {
        if (Workspace* workspace = currentContext().workspace) workspace->revealFile(AppPaths::directory("Shelf"));
    };
    shelf.newRecipeID = [] { return randomUUID().toString(); };
    return shelf;
}

QWidget* builtIn(SettingsPage page) {
    SettingsStore& settings = SettingsStore::shared();
    switch (page) {
    case SettingsPage::general:
        return new GeneralSettingsView(
            settings, currentContext().loginItem ? *currentContext().loginItem : LoginItem::unavailable(),
            currentContext().screens, currentContext().showWelcome, currentContext().checkForUpdates);
    case SettingsPage::appearance:
        return new AppearanceSettingsView(settings, currentContext().artworkColour, currentContext().reduceMotion);
    case SettingsPage::hover: return new HoverSettingsView(settings);
    case SettingsPage::sections:
        if (const FeatureRegistry* registry = currentContext().registry)
            return new SectionsSettingsView(settings, *registry);
        return nullptr;
    case SettingsPage::music: return new MusicSettingsView(settings, music());
    case SettingsPage::shelf: return new ShelfSettingsView(settings, shelf());
    case SettingsPage::shortcuts:
        if (HotKeyCenter* hotKeys = currentContext().hotKeys) return new ShortcutsSettingsView(settings, *hotKeys);
        return nullptr;
    case SettingsPage::advanced:
        return new AdvancedSettingsView(settings, [] {
            if (currentContext().applyAfterReset) currentContext().applyAfterReset();
        });
    default: return nullptr;
    }
}

}  // namespace

void setContext(Context context) { currentContext() = std::move(context); }
const Context& context() { return currentContext(); }

void registerPage(SettingsPage page, Factory factory) {
    if (factory)
        registered()[page] = std::move(factory);
    else
        registered().erase(page);
}

bool isRegistered(SettingsPage page) { return registered().count(page) != 0; }

QWidget* make(SettingsPage page) {
    if (auto found = registered().find(page); found != registered().end())
        if (QWidget* view = found->second()) return view;
    if (QWidget* view = builtIn(page)) return view;
    return placeholder(page);
}

}  // namespace SettingsPages

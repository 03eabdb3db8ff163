#include "App/AppDelegate.h"

#include "Platform/Log.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <string>

AppDelegate::AppDelegate(AppEnvironment& environment) : environment_(environment) {}

AppDelegate::~AppDelegate() { alive_.expire(); }

void AppDelegate::applicationDidFinishLaunching() {
    AppEnvironment& env = environment_;
    SettingsStore& settings = env.settings();
    env.startDragTracking();
    env.refreshNotificationMirror();
    env.refreshClipboardHUD();
    FeatureRegistry& registry = env.featureRegistry();

    auto island = env.makeIsland(settings, registry);
    island->start();
    island_ = std::move(island);

    if (!env.onboardingCompleted()) env.showOnboarding();
    env.startUpdater();
    installHotKeys(settings, *island_);

    settings.showMenuBarIcon.publisher()
        .removeDuplicates()
        .sink([this, alive = alive_.guard()](bool show) {
            if (alive) updateStatusItem(show);
        })
        .store(cancellables_);

    Log::app().info("Launched");
}

void AppDelegate::applicationWillTerminate() {
    if (island_) island_->stop();
}

void AppDelegate::installHotKeys(SettingsStore& settings, AppEnvironment::Island&) {
    using Action = HotKeyCenter::Action;
    // Each key does nothing at all while its section is disabled, read at the press.
    auto whenEnabled = [this, store = &settings](const char* section, auto work) {
        return [this, alive = alive_.guard(), store, section, work] {
            if (!alive || store->disabledSections.value().count(section) > 0) return;
            work(environment_, *island_);
        };
    };

    AppEnvironment* env = &environment_;
    HotKeyCenter& center = env->hotKeys();
    center.handlers[Action::summonShelf] = whenEnabled("shelf", [](AppEnvironment& e, AppEnvironment::Island&) {
        if (e.isShelfPanelVisible())
            e.hideShelfPanel();
        else
            e.showShelfPanelAtCursor();
    });
    center.handlers[Action::addClipboardToShelf] = whenEnabled("shelf", [](AppEnvironment& e, AppEnvironment::Island&) {
        e.addPasteboardToShelf([&e](bool added) {
            if (added)
                e.showShelfPanelAtCursor();
            else
                e.beep();
        });
    });
    center.handlers[Action::clipboardHistory] =
        whenEnabled("clipboard", [](AppEnvironment& e, AppEnvironment::Island& island) {
            island.present("clipboard");
            e.focusClipboardSearch();
        });

    // Every change re-registers all three; a missing entry unregisters its key.
    settings.hotKeys.publisher()
        .sink([env](const SettingsStore::HotKeyMap& keys) {
            HotKeyCenter& hotKeys = env->hotKeys();
            for (Action action : HotKeyCenter::allActions) {
                const auto it = keys.find(std::string(HotKeyCenter::actionNames.toString(action)));
                hotKeys.registerAction(action, it == keys.end() ? std::nullopt : std::optional<KeyCombo>(it->second));
            }
        })
        .store(cancellables_);
}

void AppDelegate::updateStatusItem(bool show) {
    if (!show) {
        statusItem_.reset();
        return;
    }
    if (statusItem_) return;
    AppEnvironment::StatusMenuActions actions;
    actions.openSettings = [this, alive = alive_.guard()] {
        if (alive) environment_.showSettings();
    };
    actions.checkForUpdates = [this, alive = alive_.guard()] {
        if (alive) environment_.checkForUpdates();
    };
    actions.quit = [this, alive = alive_.guard()] {
        if (alive) environment_.terminate();
    };
    statusItem_ = environment_.makeStatusItem(std::move(actions));
}

#include "App/AppDelegate.h"

#include "Platform/Log.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <string>

AppDelegate::AppDelegate(AppEnvironment& environment) : environment_(environment) {}

AppDelegate::~AppDelegate() { self_.reset(); }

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

    std::weak_ptr<AppDelegate*> weak = self_;
    settings.showMenuBarIcon.publisher()
        .removeDuplicates()
        .sink([weak](bool show) {
            if (auto self = weak.lock()) (*self)->updateStatusItem(show);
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
    std::weak_ptr<AppDelegate*> weak = self_;
    auto whenEnabled = [weak, store = &settings](const char* section, auto work) {
        return [weak, store, section, work] {
            auto self = weak.lock();
            if (!self || store->disabledSections.value().count(section) > 0) return;
            work((*self)->environment_, *(*self)->island_);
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
        if (e.addPasteboardToShelf())
            e.showShelfPanelAtCursor();
        else
            e.beep();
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
    std::weak_ptr<AppDelegate*> weak = self_;
    AppEnvironment::StatusMenuActions actions;
    actions.openSettings = [weak] {
        if (auto self = weak.lock()) (*self)->environment_.showSettings();
    };
    actions.checkForUpdates = [weak] {
        if (auto self = weak.lock()) (*self)->environment_.checkForUpdates();
    };
    actions.quit = [weak] {
        if (auto self = weak.lock()) (*self)->environment_.terminate();
    };
    statusItem_ = environment_.makeStatusItem(std::move(actions));
}

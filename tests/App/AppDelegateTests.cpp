// The application's start-up, shut-down, tray item and hot keys against a
// recording environment.

#include "App/AppDelegate.h"
#include "Platform/Fake/FakeHotKeyRegistrar.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Action = HotKeyCenter::Action;

class RecordingEnvironment final : public AppEnvironment {
public:
    class RecordingIsland final : public Island {
    public:
        explicit RecordingIsland(std::vector<std::string>& log) : log_(log) {}
        void start() override { log_.push_back("island.start"); }
        void stop() override { log_.push_back("island.stop"); }
        void present(const std::string& section) override { log_.push_back("island.present " + section); }

    private:
        std::vector<std::string>& log_;
    };

    class RecordingStatusItem final : public StatusItem {
    public:
        RecordingStatusItem(std::vector<std::string>& log, StatusMenuActions menuActions)
            : actions(std::move(menuActions)), log_(log) {}
        ~RecordingStatusItem() override { log_.push_back("statusItem.remove"); }
        StatusMenuActions actions;

    private:
        std::vector<std::string>& log_;
    };

    explicit RecordingEnvironment(const fs::path& support) : settingsStore(defaults, support) {}

    SettingsStore& settings() override { return note("settings"), settingsStore; }
    void startDragTracking() override { note("dragTracker.start"); }
    void refreshNotificationMirror() override { note("notificationMirror.refresh"); }
    void refreshClipboardHUD() override { note("clipboardHUD.refresh"); }
    FeatureRegistry& featureRegistry() override { return note("registry"), registry; }
    std::unique_ptr<Island> makeIsland(SettingsStore&, FeatureRegistry&) override {
        note("island.make");
        return std::make_unique<RecordingIsland>(log);
    }
    bool onboardingCompleted() override { return note("onboarding.completed?"), onboarded; }
    void showOnboarding() override { note("onboarding.show"); }
    void startUpdater() override { note("updater.start"); }
    HotKeyCenter& hotKeys() override { return center; }
    std::unique_ptr<StatusItem> makeStatusItem(StatusMenuActions actions) override {
        note("statusItem.create");
        auto item = std::make_unique<RecordingStatusItem>(log, std::move(actions));
        lastItem = item.get();
        return item;
    }
    void showSettings() override { note("settings.show"); }
    void checkForUpdates() override { note("updates.check"); }
    void terminate() override { note("terminate"); }
    bool isShelfPanelVisible() override { return panelVisible; }
    void hideShelfPanel() override { note("shelfPanel.hide"), panelVisible = false; }
    void showShelfPanelAtCursor() override { note("shelfPanel.showAtCursor"), panelVisible = true; }
    void addPasteboardToShelf(std::function<void(bool added)> done) override {
        note("shelf.addPasteboard");
        done(pasteboardHasItems);
    }
    void focusClipboardSearch() override { note("clipboard.focusSearch"); }
    void beep() override { note("beep"); }

    void note(std::string entry) { log.push_back(std::move(entry)); }

    std::vector<std::string> log;
    FakeUserDefaults defaults;
    SettingsStore settingsStore;
    FeatureRegistry registry{FeatureRegistry::makeModules()};
    FakeHotKeyRegistrar registrar;
    HotKeyCenter center{registrar};
    bool onboarded = false;
    bool panelVisible = false;
    bool pasteboardHasItems = false;
    RecordingStatusItem* lastItem = nullptr;
};

class AppDelegateTests : public ::testing::Test {
protected:
    AppDelegateTests() {
        std::string pattern = (fs::temp_directory_path() / "korvid-app-XXXXXX").string();
        if (mkdtemp(pattern.data())) support = pattern;
    }
    ~AppDelegateTests() override { fs::remove_all(support); }

    void press(Action action) { env->registrar.press({HotKeyCenter::kSignature, static_cast<std::uint32_t>(action)}); }

    fs::path support;
    std::unique_ptr<RecordingEnvironment> env = std::make_unique<RecordingEnvironment>(support);
};

TEST_F(AppDelegateTests, StartUpFollowsTheFixedOrderAndLogsLaunchedLast) {
    LogCapture capture;
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(env->log, (std::vector<std::string>{
                            "settings",  // 1
                            "dragTracker.start",  // 2
                            "notificationMirror.refresh",  // 3
                            "clipboardHUD.refresh",  // 4
                            "registry",  // 5
                            "island.make", "island.start",  // 6
                            "onboarding.completed?", "onboarding.show",  // 7
                            "updater.start",  // 8
                            "statusItem.create",  // 10 (9 registers the keys)
                        }));
    EXPECT_EQ(env->registrar.registrations().size(), 3u) << "9: the three default keys";
    ASSERT_FALSE(capture.messages("app").empty());
    EXPECT_EQ(capture.messages("app").back(), "Launched");
    EXPECT_NE(delegate.island(), nullptr);
}

TEST_F(AppDelegateTests, AUserWhoFinishedOnboardingSeesNoFirstRunWindow) {
    env->onboarded = true;
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(std::find(env->log.begin(), env->log.end(), "onboarding.show"), env->log.end());
    EXPECT_NE(std::find(env->log.begin(), env->log.end(), "onboarding.completed?"), env->log.end());
}

TEST_F(AppDelegateTests, TheTrayItemFollowsTheSettingWithoutRepeats) {
    env->settingsStore.showMenuBarIcon.set(false);
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(delegate.hasStatusItem());
    env->log.clear();

    for (bool show : {true, true, false, true}) env->settingsStore.showMenuBarIcon.set(show);
    EXPECT_EQ(env->log, (std::vector<std::string>{"statusItem.create", "statusItem.remove", "statusItem.create"}));
    EXPECT_TRUE(delegate.hasStatusItem());

    env->log.clear();
    env->lastItem->actions.openSettings();
    env->lastItem->actions.checkForUpdates();
    env->lastItem->actions.quit();
    EXPECT_EQ(env->log, (std::vector<std::string>{"settings.show", "updates.check", "terminate"}));
}

TEST_F(AppDelegateTests, HotKeysDoTheirWorkOnlyWhileTheirSectionIsEnabled) {
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();
    env->log.clear();

    press(Action::summonShelf);
    press(Action::summonShelf);
    press(Action::addClipboardToShelf);  // nothing usable on the pasteboard
    env->pasteboardHasItems = true;
    press(Action::addClipboardToShelf);
    press(Action::clipboardHistory);
    EXPECT_EQ(env->log, (std::vector<std::string>{"shelfPanel.showAtCursor", "shelfPanel.hide", "shelf.addPasteboard",
                                                  "beep", "shelf.addPasteboard", "shelfPanel.showAtCursor",
                                                  "island.present clipboard", "clipboard.focusSearch"}));

    env->log.clear();
    env->pasteboardHasItems = false;
    env->settingsStore.disabledSections.set({"shelf", "clipboard"});
    press(Action::summonShelf);
    press(Action::addClipboardToShelf);
    press(Action::clipboardHistory);
    EXPECT_TRUE(env->log.empty()) << "no work and no sound";
}

TEST_F(AppDelegateTests, RemovingAKeyFromTheSettingUnregistersOnlyThatKey) {
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();
    ASSERT_EQ(env->registrar.registrations().size(), 3u);
    auto keys = env->settingsStore.hotKeys.value();
    keys.erase("summonShelf");
    env->settingsStore.hotKeys.set(keys);
    std::set<std::uint32_t> registered;
    for (const auto& [ref, registration] : env->registrar.registrations()) registered.insert(registration.id.id);
    EXPECT_EQ(registered, (std::set<std::uint32_t>{2, 3}));
}

TEST_F(AppDelegateTests, ShutDownStopsTheIslandOnceItExists) {
    {
        AppDelegate delegate(*env);
        delegate.applicationWillTerminate();
        EXPECT_TRUE(env->log.empty()) << "before the island exists";
    }
    env->log.clear();
    AppDelegate delegate(*env);
    delegate.applicationDidFinishLaunching();
    env->log.clear();
    delegate.applicationWillTerminate();
    EXPECT_EQ(env->log, std::vector<std::string>{"island.stop"});
}

// The keys stay registered with the centre, which outlives the delegate; a press
// already on its way finds it gone.
TEST_F(AppDelegateTests, HotKeysPressedAfterTheDelegateWentDoNothing) {
    {
        AppDelegate delegate(*env);
        delegate.applicationDidFinishLaunching();
    }
    env->log.clear();
    env->pasteboardHasItems = true;
    for (Action action : HotKeyCenter::allActions) press(action);
    EXPECT_TRUE(env->log.empty());
}

}  // namespace

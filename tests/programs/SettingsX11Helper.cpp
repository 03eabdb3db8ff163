// A helper program for the settings window's X11 test, run on a private X
// server: the settings window and the three global shortcuts over the real
// X11 hot-key grabs, with the settings in memory. It reads commands, one per
// line, from standard input:
//
//   show                 opens the settings window (SettingsWindowController)
//   record <action>      shows the Shortcuts page and starts recording the
//                        shortcut of the action ("clipboardHistory", …)
//
// and appends one line per event to the file named by its argument:
//   "ready", "shown" after each show, "recording",
//   "stored <action> <combination JSON>" when a shortcut is stored,
//   "registered <action> ok|failed" once the stored shortcut is grabbed again,
//   "pressed <action>" when a shortcut's handler runs.
// It ends when standard input closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeLoginItem.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/Qt/QtMainQueue.h"

#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/SettingsWindow.h"
#include "Features/Settings/SettingsWindowPresenter.h"
#include "Features/Settings/ShortcutRecorder.h"
#include "Features/Settings/ShortcutsSettingsView.h"
#include "tests/programs/StdinLines.h"

#include <QApplication>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path eventsFile;

void say(const std::string& line) {
    std::ofstream out(eventsFile, std::ios::app);
    out << line << '\n';
}

void run(const std::string& command, SettingsWindowController& controller, const SettingsWindowPresenter& presenter) {
    if (command == "show") {
        controller.show();
        say("shown");
        return;
    }
    if (command.rfind("record ", 0) == 0) {
        const auto action = HotKeyCenter::actionNames.fromString(command.substr(7));
        if (!action) return;
        controller.show(SettingsPage::shortcuts);
        SettingsWindow* window = presenter.window();
        auto* page = window ? qobject_cast<ShortcutsSettingsView*>(window->pageView()) : nullptr;
        if (!page) return;
        window->raise();
        window->activateWindow();
        page->recorder(*action)->start();
        say("recording");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    eventsFile = argv[1];
    QApplication app(argc, argv);
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path());
    ScopedShared<SettingsStore> settingsShared(settings);
    FakeLoginItem loginItem;
    X11HotKeyRegistrar registrar([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    HotKeyCenter hotKeys(registrar);
    SettingsPages::Context context;
    context.loginItem = &loginItem;
    context.hotKeys = &hotKeys;
    SettingsPages::setContext(std::move(context));
    for (HotKeyCenter::Action action : HotKeyCenter::allActions)
        hotKeys.handlers[action] = [action] {
            say("pressed " + std::string(HotKeyCenter::actionNames.toString(action)));
        };

    // As the application does: every change of "HotKeys" registers all three again.
    bool started = false;
    Cancellable keys = settings.hotKeys.sink([&](const SettingsStore::HotKeyMap& map) {
        for (HotKeyCenter::Action action : HotKeyCenter::allActions) {
            const std::string name(HotKeyCenter::actionNames.toString(action));
            const auto found = map.find(name);
            const std::optional<KeyCombo> combo =
                found == map.end() ? std::nullopt : std::optional<KeyCombo>(found->second);
            hotKeys.registerAction(action, combo);
            if (!started || !combo) continue;
            say("stored " + name + " " + combo->toJson().dump());
            // Once the recording has ended and the grabs are made again.
            QTimer::singleShot(0, &app, [&hotKeys, action, name] {
                say("registered " + name + (hotKeys.failed().count(action) ? " failed" : " ok"));
            });
        }
    });
    started = true;
    SettingsWindowController controller;
    SettingsWindowPresenter presenter(controller);

    onStdinLines(
        app, [&controller, &presenter](const std::string& command) { run(command, controller, presenter); },
        [] { QApplication::quit(); });
    say("ready");
    const int status = QApplication::exec();
    SettingsPages::setContext({});
    return status;
}

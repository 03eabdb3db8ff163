// A helper program for the clipboard's X11 tests, run on a private X server:
//
//   history <support folder> [frozen]
//                              the clipboard history over the real clipboard
//                              and XTest keystrokes, recording; prints
//                              "ready", then "entries <n> <first text>"
//                              whenever the history changes. "frozen": the
//                              service's main queue is a virtual clock that
//                              never moves, so no timer of it ever fires.
//                              Commands on standard input, one per line:
//                                count          prints "count <change count>"
//                                front <id>|-   the application in front from now on
//                                list           prints "entry <kind> <text, image
//                                               file size or file paths joined
//                                               with "|">" per entry, then "end"
//                                lock           the screen locks (clear on lock is on)
//                                choose <i> plain|rich
//                                               picks entry i with direct paste on
//                                ping           prints "pong" from the main thread
//   hint <text>                owns the clipboard with the text marked as a
//                              password manager's secret; prints "ready"
//   field <instance> <class> [<text>]
//                              a window with a focused text field holding
//                              <text> selected, under that WM_CLASS; prints
//                              "ready" once the window has the keyboard focus,
//                              "text <text>" for every change and
//                              "key <chord>" for every key press with Control
//   toast                      the copy toast over the real key monitors;
//                              prints "ready", then "wing <text>" for every toast
//
// Every mode ends when standard input closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Clipboard/PasteController.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"

#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11PasteKeystrokes.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/Qt/QtPasteboard.h"
#include "tests/programs/StdinLines.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

// Hands each line of standard input to `onLine`; quits when it closes.
void readCommands(QApplication& app, std::function<void(const std::string&)> onLine) {
    onStdinLines(app, std::move(onLine), [&app] { app.quit(); });
}

int history(QApplication& app, const std::string& support, bool frozen) {
    QtMainQueue realQueue;
    VirtualMainQueue frozenQueue;
    MainQueue& queue = frozen ? static_cast<MainQueue&>(frozenQueue) : realQueue;
    ScopedShared<MainQueue> queueShared(queue);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, support);
    settings.clipboardClearOnLock.set(true);
    settings.clipboardDirectPaste.set(true);
    QtPasteboard pasteboard;
    FakeSessionEvents session;
    X11PasteKeystrokes keystrokes;
    PasteController paste(queue, pasteboard, keystrokes);
    std::optional<std::string> front;
    ClipboardService service({queue, settings, pasteboard, session, paste,
                              [&keystrokes] { return keystrokes.isTrusted(); }, [&front] { return front; }, support});
    Cancellable watching = service.entries().sink([](const std::vector<ClipboardEntry>& entries) {
        say("entries " + std::to_string(entries.size()) + " " +
            (entries.empty() ? std::string() : entries.front().text.value_or("")));
    });
    service.start();
    readCommands(app, [&](const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "ping") {
            say("pong");
        } else if (command == "count") {
            say("count " + std::to_string(pasteboard.changeCount()));
        } else if (command == "front") {
            std::string id;
            words >> id;
            front = id == "-" ? std::nullopt : std::optional<std::string>(id);
            say("front");
        } else if (command == "list") {
            for (const auto& entry : service.entries().value()) {
                if (entry.kind == ClipboardEntry::Kind::image) {
                    const auto bytes = service.image(entry);
                    say("entry image " + std::to_string(bytes ? bytes->size() : 0));
                } else if (entry.kind == ClipboardEntry::Kind::files) {
                    std::string paths;
                    for (const auto& path : entry.filePaths.value_or(std::vector<std::string>{}))
                        paths += (paths.empty() ? "" : "|") + path;
                    say("entry files " + paths);
                } else {
                    say("entry " + std::string(toString(entry.kind)) + " " + entry.text.value_or(""));
                }
            }
            say("end");
        } else if (command == "snapshot") {
            for (const auto& [format, bytes] : pasteboard.snapshot().formats)
                say("format " + format + " " + std::to_string(bytes.size()));
            say("end");
        } else if (command == "lock") {
            session.sendLock(true);
            say("locked");
        } else if (command == "choose") {
            size_t index = 0;
            std::string how;
            words >> index >> how;
            const auto entries = service.entries().value();
            if (index < entries.size()) service.choose(entries[index], how == "plain");
            say("chosen");
        }
    });
    say("ready");
    const int status = QApplication::exec();
    service.stop();
    return status;
}

// "ready" only once the X server has made this program the owner: a claim
// made with a time older than the last change of owner is ignored, so it is
// made again after the events in between have been handled.
int hint(QApplication& app, const std::string& text) {
    auto* clipboard = QGuiApplication::clipboard();
    for (int attempt = 0; attempt < 100 && !clipboard->ownsClipboard(); ++attempt) {
        if (attempt > 0) QApplication::processEvents(QEventLoop::AllEvents, 100);
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(text));
        data->setData("x-kde-passwordManagerHint", "secret");
        clipboard->setMimeData(data, QClipboard::Clipboard);
    }
    if (!clipboard->ownsClipboard()) {
        say("failed to own the clipboard");
        return 1;
    }
    readCommands(app, nullptr);
    say("ready");
    return QApplication::exec();
}

class Field final : public QLineEdit {
protected:
    // Keystrokes go to the window that has the X server's focus, which the
    // window manager gives some time after the window is shown: "ready" says
    // the field has it.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (!announced_ && isActiveWindow()) {
            announced_ = true;
            say("ready");
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool modifierKey = event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift ||
                                 event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
        if ((event->modifiers() & Qt::ControlModifier) && !modifierKey) {
            std::string chord = "ctrl+";
            if (event->modifiers() & Qt::ShiftModifier) chord += "shift+";
            if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) chord += char('a' + (event->key() - Qt::Key_A));
            say("key " + chord);
        }
        QLineEdit::keyPressEvent(event);
        // Control+Shift+V is no paste chord to a line edit: paste as a terminal would.
        if (event->key() == Qt::Key_V && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) paste();
    }

private:
    bool announced_ = false;
};

int field(QApplication& app, const std::string& text) {
    Field edit;
    edit.setText(QString::fromStdString(text));
    edit.selectAll();
    edit.resize(400, 60);
    edit.move(100, 100);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& now) { say("text " + now.toStdString()); });
    edit.show();
    edit.activateWindow();
    edit.raise();
    edit.setFocus();
    readCommands(app, nullptr);
    return QApplication::exec();
}

int toast(QApplication& app) {
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, "/nonexistent-support");
    QtPasteboard pasteboard;
    LiveActivityCenter activities(queue);
    X11GlobalEventMonitors global([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    QtEventMonitorBackend monitors(&global);
    ClipboardHUD hud({queue, settings, pasteboard, activities, monitors, [&global] { return global.isAvailable(); },
                      [] { return std::deque<std::int64_t>(); }, [] { return false; }});
    Cancellable watching = activities.current().sink([](const LiveActivityRef& activity) {
        if (!activity || activity->id.rfind("clipboard.hud.", 0) != 0 || !activity->trailing) return;
        const WingContent content = activity->trailing();
        if (const auto* text = std::get_if<WingContent::Text>(&content.value)) say("wing " + text->text);
    });
    hud.refresh();
    readCommands(app, nullptr);
    say(std::string("ready") + (hud.keysInstalled() ? " keys" : ""));
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "field" && argc > 2) ::setenv("RESOURCE_NAME", argv[2], 1);
    QApplication app(argc, argv);
    if (mode == "field" && argc > 3) QApplication::setApplicationName(argv[3]);
    if (mode == "history" && argc > 2) return history(app, argv[2], argc > 3 && std::string(argv[3]) == "frozen");
    if (mode == "hint" && argc > 2) return hint(app, argv[2]);
    if (mode == "field" && argc > 3) return field(app, argc > 4 ? argv[4] : "");
    if (mode == "toast") return toast(app);
    std::cerr << "usage: korvid-clipboard-x11-helper history|hint|field|toast …\n";
    return 2;
}

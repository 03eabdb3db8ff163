// The watch editor wired as the application wires it (the shared window list,
// Composite capture, Tesseract, the desktop's applications, the watch
// service in the support folder of XDG_DATA_HOME), opened for a new watch on
// the display of its environment. Prints "ready" once the window is shown,
// then answers one line per command read on standard input:
//   where scratch          centre of the "Start from scratch" card: "x y"
//   where window <title>   centre of that window's row in the list, or "none"
//   where still            the still on the canvas: "x y width height", or "none"
//   where text             centre of the rule's text field
//   preview                the live preview line
//   windows                the X ids of the windows the list offers, "|" between them
//   own window             the X id of the editor's own window
// Coordinates are the screen's, in pixels. Every "where" is "none" until the
// editor's window has had the keyboard once: the window manager gives it
// after framing and placing the window, which moves it, so a point told
// before then could lie beside what it names.

#include "App/Features/WatchFeature.h"
#include "Features/Watch/RegionPicker.h"
#include "Features/Watch/WatchEditorView.h"
#include "Features/Watch/WatchEditorWindowController.h"
#include "Features/Watch/WatchGalleryView.h"
#include "Features/Watch/WatchRuleForm.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Linux/LinuxPrivacyAccess.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Linux/X11WindowList.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/Log.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/Qt/QtWorkspace.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Watch/WatchEditorModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSocketNotifier>

#include <unistd.h>

#include <iostream>
#include <string>

namespace {

std::string point(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

std::string answer(WatchEditorWindowController& editor, const std::string& command) {
    WatchEditorView* view = editor.view();
    if (!view) return "none";
    static bool placed = false;
    placed = placed || view->window()->isActiveWindow();
    if (!placed && command.rfind("where ", 0) == 0) return "none";
    if (command == "where scratch") {
        QWidget* card = view->gallery()->cards().back();
        if (!card->isVisible()) return "none";
        return point(card->mapToGlobal(card->rect().center()));
    }
    if (command.rfind("where window ", 0) == 0) {
        const std::string title = command.substr(13);
        const auto& windows = view->model().windows();
        for (const WatchWindow& window : windows) {
            if (window.title != title) continue;
            QListWidget* list = view->windowList()->list();
            QListWidgetItem* item = list->item(view->windowList()->rowOf(window.windowID));
            if (!item || !list->isVisible()) return "none";
            return point(list->viewport()->mapToGlobal(list->visualItemRect(item).center()));
        }
        return "none";
    }
    if (command == "where still") {
        QWidget* overlay = view->regionPicker()->canvas()->overlay();
        if (!overlay->isVisible()) return "none";
        return point(overlay->mapToGlobal(QPoint(0, 0))) + " " + std::to_string(overlay->width()) + " " +
               std::to_string(overlay->height());
    }
    if (command == "where text") {
        QLineEdit* field = view->ruleForm()->textField();
        if (!field->isVisible()) return "none";
        return point(field->mapToGlobal(field->rect().center()));
    }
    if (command == "text focused") return view->ruleForm()->textField()->hasFocus() ? "yes" : "no";
    if (command == "text") return view->ruleForm()->textField()->text().toStdString();
    if (command == "preview") return view->model().preview();
    if (command == "windows") {
        std::string ids;
        for (const WatchWindow& window : view->model().windows())
            ids += (ids.empty() ? "" : "|") + std::to_string(window.windowID);
        return ids;
    }
    if (command == "own window") return std::to_string(view->window()->winId());
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    Log::setSink(std::make_shared<StderrLogSink>());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvid"));
    QApplication::setQuitOnLastWindowClosed(false);

    QtMainQueue mainQueue;
    ScopedShared<MainQueue> mainQueueShared(mainQueue);
    X11WindowList windowList;
    XdgWorkspace applications(XdgWorkspace::dataFoldersFromEnvironment());
    QtWorkspace workspace(applications);
    LinuxPrivacyAccess privacy({});
    FakeSessionEvents session;
    LiveActivityCenter activities(mainQueue);
    FakeSoundPlayer sounds;
    WatchFeature watches({mainQueue, activities, windowList, workspace, session, sounds, privacy, nullptr});

    watches.editor().show(std::nullopt, std::nullopt);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        std::cout << answer(watches.editor(), line) << std::endl;
    });
    mainQueue.post([] { std::cout << "ready" << std::endl; });
    const int status = QApplication::exec();
    watches.editor().close();
    return status;
}

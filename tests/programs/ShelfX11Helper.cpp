// A helper program for the shelf's X11 tests, run on a private X server:
//
//   clipboard <support folder>   reads the clipboard into shelf items and
//                                prints one line per item:
//                                "<kind> owned|user <children> <title>"
//   target                       shows a drop target and prints "ready",
//                                then "seen" for every drag that reaches the
//                                window and "enter", "drop <urls>" and "exit"
//                                as the view reports them
//   source [--tile] <file>…      shows a window that starts a drag of the
//                                files on a mouse press; prints "ready",
//                                "action <n>" when the target's answer
//                                changes and "done <n>" at the end
//
// Windows are placed with their top-left corner at the position given by
// KORVID_HELPER_X and KORVID_HELPER_Y; each mode ends when standard input
// closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shelf/EmptyShelfActionCatalog.h"
#include "Services/Shelf/ShelfService.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeFolderPicker.h"
#include "Platform/Fake/FakeTextPrompt.h"
#include "Platform/Fake/FakeThumbnails.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include "Features/Shelf/DropTargetView.h"
#include "Platform/Qt/QtFileTypes.h"
#include "Platform/Qt/QtPasteboard.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

void say(const std::string& line) {
    std::cout << line << std::endl;
}

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// Quits the application when standard input closes.
void quitWithInput(QApplication& app) {
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        char buffer[64];
        if (::read(0, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}

int readClipboard(const std::string& supportFolder) {
    QtPasteboard pasteboard;
    PasteboardContents contents;
    QElapsedTimer timer;
    timer.start();
    while ((contents = pasteboard.contents()).isEmpty() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, supportFolder);
    FakeBookmarks bookmarks;
    FakeThumbnails thumbnails;
    QtFileTypes fileTypes;
    FakeWorkspace workspace;
    FakeFolderPicker folders;
    FakeTextPrompt prompt;
    EmptyShelfActionCatalog catalog;
    LiveActivityCenter activities(queue);
    IslandInteraction interaction;
    ShelfService shelf({queue, settings, bookmarks, thumbnails, fileTypes, workspace, folders, prompt, catalog, activities, interaction,
                        supportFolder, {}});
    for (const auto& item : shelf.itemsFrom(contents))
        say(std::string(toString(item.kind)) + " " + (item.ownedCopy ? "owned" : "user") + " " +
            std::to_string(item.children ? item.children->size() : 0) + " " + item.title);
    say("end");
    return 0;
}

class LoggingTarget final : public DropTargetView {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DragEnter) say("seen");
        return DropTargetView::event(e);
    }
};

class DragSource final : public QWidget {
public:
    DragSource(QList<QUrl> urls, bool tile) : urls_(std::move(urls)), tile_(tile) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls(urls_);
        if (tile_) data->setData(DropTargetView::kTileDragType, "1");
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) { say("action " + std::to_string(static_cast<int>(action))); });
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        say("done " + std::to_string(static_cast<int>(result)));
    }

private:
    QList<QUrl> urls_;
    bool tile_;
};

void place(QWidget& window) {
    window.setGeometry(envInt("KORVID_HELPER_X", 100), envInt("KORVID_HELPER_Y", 100), 200, 200);
    window.show();
    // "ready" once the window is mapped and the event queue is drained.
    QTimer::singleShot(300, &window, [] { say("ready"); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    quitWithInput(app);

    if (mode == "clipboard" && argc == 3) return readClipboard(argv[2]);

    if (mode == "target") {
        LoggingTarget target;
        target.registerForDraggedTypes(DropTargetView::acceptedTypes());
        target.onDragEnter = [] { say("enter"); };
        target.onDragExit = [] { say("exit"); };
        target.onDrop = [](const PasteboardContents& contents) {
            say("drop " + std::to_string(contents.urls.size()));
            return true;
        };
        place(target);
        return QApplication::exec();
    }

    if (mode == "source") {
        bool tile = false;
        QList<QUrl> urls;
        for (int i = 2; i < argc; ++i) {
            if (std::string(argv[i]) == "--tile")
                tile = true;
            else
                urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
        }
        DragSource source(urls, tile);
        place(source);
        return QApplication::exec();
    }
    return 2;
}

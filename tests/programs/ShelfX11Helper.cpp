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
//   receive                      shows a window (not a shelf drop target) that takes copies and
//                                prints "ready", then "url <url>" for every
//                                URL of a drop and "text <text>" for its text
//   panel <support> <file>|text:<text>…
//                                the floating shelf over the real X11
//                                backends, holding the files as the shelf's
//                                own copies and the texts as text items, the
//                                hot corner bottom-left, and the island's drop
//                                view wired to the shelf as the island wires
//                                it; prints "ready", "island <x> <y>" (that
//                                view's centre on screen), "shown <x> <y>" when
//                                the panel appears, "tile <kind> <x> <y>" for
//                                each tile's centre on screen, "dragged <n>"
//                                with the action a tile's drag ended with, and
//                                "items <n>" whenever the number of items
//                                changes. KORVID_REMOVE_AFTER_DRAG=1 turns
//                                ShelfRemoveAfterDrag on, KORVID_PEEK_HANDLE=1
//                                ShelfPeekHandle.
//   ocr <picture>…               runs the "Copy Text (OCR)" engine on the
//                                pictures with the real clipboard, prints
//                                "copied" once the clipboard holds the text
//                                and keeps owning it
//
// Windows are placed with their top-left corner at the position given by
// KORVID_HELPER_X and KORVID_HELPER_Y; each mode ends when standard input
// closes.

// The services come before any Qt header (Qt's "slots" macro).
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shelf/EmptyShelfActionCatalog.h"
#include "Platform/Linux/FfmpegMediaTranscoder.h"
#include "Services/Shelf/ShelfEngine.h"
#include "Services/Shelf/ShelfPanelController.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Shell/DragTracker.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeFolderPicker.h"
#include "Platform/Fake/FakeTextPrompt.h"
#include "Platform/Fake/FakeThumbnails.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"
#include "Platform/Linux/Engines/LibarchiveExtractor.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/Engines/VipsImageCodec.h"

#include "UI/Components/DropTargetView.h"
#include "Features/Shelf/ShelfContentView.h"
#include "Features/Shelf/ShelfPanelWindows.h"
#include "Features/Shelf/ShelfTile.h"
#include "Island/IslandCanvas.h"
#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11PanelWindows.h"
#include "Platform/Linux/X11Pointer.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Platform/Qt/QtScreens.h"
#include "Platform/Qt/QtFileTypes.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/Qt/QtPasteboard.h"
#include "tests/programs/StdinLines.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <iostream>

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// Quits the application when standard input closes.
void quitWithInput(QApplication& app) {
    onStdinLines(app, {}, [&app] { app.quit(); });
}

int readClipboard(const std::string& supportFolder) {
    QtPasteboard pasteboard;
    PasteboardContents contents;
    QElapsedTimer timer;
    timer.start();
    while ((contents = pasteboard.contents()).isEmpty() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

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
    ShelfService shelf({queue,
                        settings,
                        bookmarks,
                        thumbnails,
                        fileTypes,
                        workspace,
                        folders,
                        prompt,
                        catalog,
                        activities,
                        interaction,
                        supportFolder,
                        {}});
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

// Another program's window that takes copies of whatever is dropped.
class Receiver final : public QWidget {
public:
    Receiver() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        over_ = false;
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Once per drag: the source may now drop here (tests release the button after it).
        if (!over_) say("over");
        over_ = true;
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls()) say("url " + url.toString().toStdString());
        if (event->mimeData()->hasText()) say("text " + event->mimeData()->text().toStdString());
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    bool over_ = false;
};

class DragSource final : public QWidget {
public:
    DragSource(QList<QUrl> urls, bool tile) : urls_(std::move(urls)), tile_(tile) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        if (tile_) mime->setData(DropTargetView::kTileDragType, "1");
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        QObject::connect(drag, &QDrag::actionChanged,
                         [](Qt::DropAction action) { say("action " + std::to_string(static_cast<int>(action))); });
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

// Prints where the panel shows, and passes everything on to the real windows.
class ReportingPanelWindow final : public ShelfPanelWindow {
public:
    explicit ReportingPanelWindow(ShelfPanelWindows& windows) : windows_(windows) {}
    void build() override { windows_.build(); }
    void showPanel(const Rect& frame, bool fadeIn) override {
        windows_.showPanel(frame, fadeIn);
        say("shown " + std::to_string(static_cast<int>(frame.minX())) + " " +
            std::to_string(static_cast<int>(frame.minY())));
        // The tiles' centres, once laid out.
        QTimer::singleShot(300, windows_.panel(), [this] {
            for (ShelfTile* tile : windows_.panel()->findChildren<ShelfTile*>())
                if (tile->isVisible()) {
                    const QPoint centre = tile->mapToGlobal(tile->rect().center());
                    say("tile " + std::string(toString(tile->item().kind)) + " " + std::to_string(centre.x()) + " " +
                        std::to_string(centre.y()));
                }
        });
    }
    void fadePanelOut(std::function<void()> faded) override { windows_.fadePanelOut(std::move(faded)); }
    void orderPanelOut() override { windows_.orderPanelOut(); }
    void showPeek(const Rect& frame) override { windows_.showPeek(frame); }
    void hidePeek() override { windows_.hidePeek(); }

private:
    ShelfPanelWindows& windows_;
};

int runPanel(const std::string& supportFolder, const std::vector<std::string>& files) {
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, supportFolder);
    if (const char* remove = std::getenv("KORVID_REMOVE_AFTER_DRAG"); remove && std::string(remove) == "1")
        settings.shelfRemoveAfterDrag.set(true);
    if (const char* peek = std::getenv("KORVID_PEEK_HANDLE"); peek && std::string(peek) == "1")
        settings.shelfPeekHandle.set(true);
    FakeBookmarks bookmarks;
    FakeThumbnails thumbnails;
    QtFileTypes fileTypes;
    FakeWorkspace workspace;
    FakeFolderPicker folders;
    FakeTextPrompt prompt;
    EmptyShelfActionCatalog catalog;
    LiveActivityCenter activities(queue);
    IslandInteraction interaction;
    ShelfService shelf({queue,
                        settings,
                        bookmarks,
                        thumbnails,
                        fileTypes,
                        workspace,
                        folders,
                        prompt,
                        catalog,
                        activities,
                        interaction,
                        supportFolder,
                        {}});
    shelf.load();
    for (const auto& file : files) {
        if (file.starts_with("text:")) {
            shelf.add({shelf.textItem(file.substr(5))});
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto owned = shelf.storeOwned(bytes, std::filesystem::path(file).filename().string()))
            shelf.add({shelf.ownedFileItem(*owned)});
    }
    auto counted = shelf.items()
                       .publisher()
                       .map([](const std::vector<ShelfItem>& items) { return items.size(); })
                       .removeDuplicates()
                       .sink([](std::size_t n) { say("items " + std::to_string(n)); });

    const auto post = [&queue](std::function<void()> work) { queue.post(std::move(work)); };
    X11GlobalEventMonitors global(post);
    QtEventMonitorBackend monitors(&global);
    X11DragPasteboard dragPasteboard;
    DragTracker tracker(monitors, dragPasteboard);
    tracker.start();
    QtScreens screens;
    X11Pointer pointer(qApp->devicePixelRatio());
    X11PanelWindows panels;
    std::unique_ptr<ShelfPanelController> controller;
    ShelfPanelWindows windows(shelf, settings, workspace, panels, [&controller] {
        if (controller) controller->hide();
    });
    ReportingPanelWindow reporting(windows);
    controller = std::make_unique<ShelfPanelController>(ShelfPanelController::Backends{
        queue, settings, shelf, pointer, screens, monitors, tracker, interaction, reporting});
    controller->start();

    // The island's drop view at the top centre, taking drops as the island does.
    QWidget island(nullptr,
                   Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    island.setWindowTitle(QStringLiteral("Korvid Island"));
    auto* islandLayout = new QVBoxLayout(&island);
    islandLayout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new IslandCanvas(nullptr, nullptr, queue, &island);
    canvas->onDrop = [&shelf](const PasteboardContents& contents) { return shelf.accept(contents); };
    canvas->registerForDraggedTypes(DropTargetView::acceptedTypes());
    islandLayout->addWidget(canvas);
    island.setAttribute(Qt::WA_ShowWithoutActivating);
    island.setGeometry(540, 0, 200, 40);
    island.show();

    // Reports how each tile drag ends.
    ShelfTile::dragRunner() = [run = ShelfTile::dragRunner()](QDrag& drag) {
        const Qt::DropAction action = run(drag);
        say("dragged " + std::to_string(static_cast<int>(action)));
        return action;
    };
    QTimer::singleShot(300, [&island] {
        const QPoint centre = island.mapToGlobal(island.rect().center());
        say("island " + std::to_string(centre.x()) + " " + std::to_string(centre.y()));
        say("ready");
    });
    const int status = QApplication::exec();
    controller.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    quitWithInput(app);
    // Drops and tile drags convert mime data as the application does.
    DropTargetView::ScopedMimeConversion conversion({&QtPasteboard::contentsOf, &QtPasteboard::mimeDataFor});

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

    if (mode == "receive") {
        Receiver receiver;
        place(receiver);
        return QApplication::exec();
    }

    if (mode == "panel" && argc >= 3) return runPanel(argv[2], std::vector<std::string>(argv + 3, argv + argc));

    if (mode == "ocr") {
        QtMainQueue queue;
        QtPasteboard pasteboard;
        FakeWorkspace workspace;
        VipsImageCodec images;
        TesseractTextRecognizer recognizer("en_US.UTF-8");
        GrabCutSubjectMasker subjects;
        PopplerQpdfDocuments pdfs;
        FfmpegMediaTranscoder media;
        LibarchiveExtractor archives;
        ShelfEngine engine(
            {queue, pasteboard, workspace, images, recognizer, subjects, pdfs, media, archives, "/nonexistent"});
        ShelfActionInput input;
        for (int i = 2; i < argc; ++i) input.files.emplace_back(argv[i]);
        engine.ocrImages(input);  // posts the clipboard write to the queue
        queue.post([] { say("copied"); });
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

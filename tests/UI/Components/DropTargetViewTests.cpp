// The services come before any Qt header (Qt's "slots" macro).
#include "../../Services/Shelf/ShelfTestSupport.h"

#include "UI/Components/DropTargetView.h"
#include "Island/IslandCanvas.h"
#include "Platform/Qt/QtPasteboard.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace DropTargetViewTestsSource {

using namespace ShelfTesting;

namespace {

// The application's conversion between mime data and pasteboard contents.
DropTargetView::MimeConversion qtConversion() { return {&QtPasteboard::contentsOf, &QtPasteboard::mimeDataFor}; }

class DropTargetViewTests : public ::testing::Test {
protected:
    DropTargetViewTests() {
        view.registerForDraggedTypes(DropTargetView::acceptedTypes());
        view.onDragEnter = [this] { calls.push_back("enter"); };
        view.onDragExit = [this] { calls.push_back("exit"); };
        view.onDrop = [this](const PasteboardContents& contents) {
            calls.push_back("drop");
            dropped = contents;
            return true;
        };
    }

    // Sends the event and tells whether the view took it with the copy operation.
    bool enter(const QMimeData& data) {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    bool move(const QMimeData& data) {
        QDragMoveEvent event(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(&view, &event);
    }
    bool drop(const QMimeData& data) {
        QDropEvent event(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    static std::unique_ptr<QMimeData> files(bool fromTile = false) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
        if (fromTile) data->setData(DropTargetView::kTileDragType, "1");
        return data;
    }

    DropTargetView::ScopedMimeConversion conversion{qtConversion()};
    DropTargetView view;
    std::vector<std::string> calls;
    PasteboardContents dropped;
};

TEST_F(DropTargetViewTests, ADragFromElsewhereIsTakenWithCopy) {
    auto data = files();
    EXPECT_TRUE(enter(*data));
    EXPECT_TRUE(move(*data));
    EXPECT_TRUE(move(*data));
    leave();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"})) << "entered once, not on each update";

    calls.clear();
    EXPECT_TRUE(enter(*data));
    EXPECT_TRUE(drop(*data));
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "drop", "exit"}));
    EXPECT_EQ(dropped.filePaths(), std::vector<std::filesystem::path>{"/tmp/a.txt"});
}

TEST_F(DropTargetViewTests, RefusedDrags) {
    // Qt delivers moves and the drop only to a view that took the entry.
    auto tile = files(true);
    EXPECT_FALSE(enter(*tile));
    EXPECT_TRUE(calls.empty()) << "a tile is never dropped back, and never counts as entering";

    QMimeData other;
    other.setData("application/x-unknown", "1");
    EXPECT_FALSE(enter(other)) << "a type the view did not register";

    view.onDrop = nullptr;
    auto data = files();
    EXPECT_FALSE(enter(*data)) << "without a drop handler nothing is taken";
    EXPECT_TRUE(calls.empty());

    view.onDrop = [](const PasteboardContents&) { return false; };
    EXPECT_TRUE(enter(*data));
    EXPECT_FALSE(drop(*data)) << "a drop the owner did not take";
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"}));

    calls.clear();
    view.onDrop = [this](const PasteboardContents&) {
        calls.push_back("drop");
        return true;
    };
    {
        DropTargetView::ScopedMimeConversion none({});
        EXPECT_FALSE(enter(*data)) << "without a conversion nothing is taken";
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(enter(*data)) << "the conversion before is back";
    {
        // The conversion goes between the entry and the drop.
        DropTargetView::ScopedMimeConversion none({});
        EXPECT_FALSE(drop(*data));
        EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"}))
            << "a drop that cannot be read never reaches the owner";
    }
}

TEST_F(DropTargetViewTests, DestinationChipsTakeTiles) {
    view.acceptsOwnTiles = true;
    auto tile = files(true);
    EXPECT_TRUE(enter(*tile));
    EXPECT_TRUE(drop(*tile));
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "drop", "exit"}));
}

TEST_F(DropTargetViewTests, AcceptedTypes) {
    EXPECT_EQ(DropTargetView::acceptedTypes(), (QStringList{"text/uri-list", "text/plain", "image/png", "image/tiff"}));
}

TEST(DropTargetViewIntakeTests, DroppedTIFFBecomesAnOwnedPNG) {
    ShelfFixture fixture;
    DropTargetView::ScopedMimeConversion conversion(qtConversion());
    DropTargetView view;
    view.registerForDraggedTypes(DropTargetView::acceptedTypes());
    view.onDrop = [&](const PasteboardContents& contents) { return fixture.service().accept(contents); };

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "TIFF");
    QMimeData data;
    data.setData("image/tiff", tiff);
    QDragEnterEvent entering(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &entering);
    ASSERT_TRUE(entering.isAccepted());
    QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    EXPECT_TRUE(event.isAccepted());

    const auto& items = fixture.service().items().value();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, ShelfItem::Kind::image);
    EXPECT_TRUE(items[0].ownedCopy);
    EXPECT_TRUE(items[0].title.ends_with(".png"));
    QImage stored;
    ASSERT_TRUE(stored.load(QString::fromStdString(*items[0].path), "PNG"));
    EXPECT_EQ(stored.size(), QSize(4, 3));
}

TEST(DropTargetViewIntakeTests, FilesDroppedOnTheIslandStayOnTheShelf) {
    ShelfFixture fixture;
    DropTargetView::ScopedMimeConversion conversion(qtConversion());
    IslandCanvas canvas(nullptr, nullptr, fixture.queue);
    canvas.resize(200, 40);
    canvas.registerForDraggedTypes(DropTargetView::acceptedTypes());
    bool targeted = false;
    canvas.onDragEnter = [&] { fixture.service().setDropTargeted(targeted = true); };
    canvas.onDragExit = [&] { fixture.service().setDropTargeted(targeted = false); };
    canvas.onDrop = [&](const PasteboardContents& contents) { return fixture.service().accept(contents); };

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(writeFile(fixture.files / "a.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString(writeFile(fixture.files / "b.txt").string()))});
    QDragEnterEvent entering(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &entering);
    ASSERT_TRUE(entering.isAccepted());
    EXPECT_TRUE(fixture.service().isDropTargeted().value());
    QDropEvent dropping(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &dropping);
    EXPECT_TRUE(dropping.isAccepted());
    EXPECT_FALSE(fixture.service().isDropTargeted().value());

    const auto stored = nlohmann::json::parse(readFile(fixture.service().shelfFile()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["kind"], "batch");
    EXPECT_EQ(stored[0]["children"].size(), 2u);
}

}  // namespace

}  // namespace DropTargetViewTestsSource

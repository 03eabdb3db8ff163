// The shelf's preview window over the real PDF reader: pictures turned by
// their orientation tag, PDF pages, text files and everything else, paged
// with the keys; how a picture fits the window and where the window opens.

#include "../../Services/Shelf/ShelfTestSupport.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include "Features/Shelf/ShelfPreviewWindow.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "tests/UI/RenderSupport.h"

#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace ShelfTesting;

namespace {

void press(QWidget& window, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window, &down);
}

TEST(ShelfPreviewWindow, ShowsPicturesPdfPagesTextAndTheRest) {
    TempFolder folder;
    const fs::path photo = folder / "photo.jpg", pdf = folder / "pages.pdf", text = folder / "notes.txt",
                   other = folder / "data.bin";
    ShelfFixtures::writeSidewaysPhoto(photo, 40, 20);  // stored 40 × 20, shown turned a quarter
    ShelfFixtures::writePdf(pdf, {{"One"}, {"Two"}});
    writeFile(text, "first line\nsecond line");
    writeFile(other, std::string("\x00\x01\x02", 3));

    PopplerQpdfDocuments pdfs;
    FakeWorkspace workspace;
    ShelfPreviewWindow window(pdfs, workspace);
    window.present({photo, pdf, text, other});

    ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::image);
    EXPECT_EQ(window.shownImage().size(), QSize(20, 40));

    press(window, Qt::Key_Right);
    ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::pdf);
    EXPECT_EQ(window.pageCount(), 2);
    const QImage first = window.shownImage();
    press(window, Qt::Key_Down);
    EXPECT_EQ(window.page(), 1);
    EXPECT_FALSE(window.shownImage().isNull());
    EXPECT_NE(window.shownImage(), first) << "page 2 is drawn, not page 1 again";
    press(window, Qt::Key_Down);
    EXPECT_EQ(window.page(), 1) << "no page after the last";

    press(window, Qt::Key_Right);
    ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::text);
    EXPECT_EQ(window.shownText(), "first line\nsecond line");

    press(window, Qt::Key_Right);
    ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::other);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window)) button->click();
    EXPECT_EQ(workspace.openedFiles, std::vector<fs::path>{other});
    press(window, Qt::Key_Right);
    EXPECT_EQ(window.fileIndex(), 3u) << "no file after the last";

    press(window, Qt::Key_Left);
    EXPECT_EQ(window.mode(), ShelfPreviewWindow::Mode::text);
    press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(ShelfPreviewWindow, ReadsOnlyTheFirstMebibyteOfAText) {
    TempFolder folder;
    std::string lines;
    while (lines.size() <= 1024 * 1024) lines += "0123456789abcdef0123456789abcdef0123456789abcdef012345678901234\n";
    const fs::path big = writeFile(folder / "big.txt", lines);
    PopplerQpdfDocuments pdfs;
    FakeWorkspace workspace;
    ShelfPreviewWindow window(pdfs, workspace);
    window.present({big});
    ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::text);
    EXPECT_EQ(window.shownText().size(), 1024 * 1024);
}

// A picture is shown whole at its own size, centred; only a window smaller
// than the picture scales it down, keeping its shape.
TEST(ShelfPreviewWindow, APictureFitsItsWindowAndIsNeverEnlarged) {
    struct Case {
        QSize picture;
        QSize window;
        QSize shown;
    };
    const Case cases[] = {
        {{400, 300}, {720, 560}, {400, 300}},  // a picture smaller than the window: its own size
        {{40, 30}, {720, 560}, {40, 30}},
        {{1600, 1200}, {720, 560}, {0, 0}},  // larger: scaled down to the room left, 4:3
        {{400, 300}, {300, 400}, {0, 0}},  // a window narrower than the picture
    };
    TempFolder folder;
    PopplerQpdfDocuments pdfs;
    FakeWorkspace workspace;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " in " << c.window.width()
                                        << "x" << c.window.height());
        const fs::path picture =
            folder / ("picture-" + std::to_string(c.picture.width()) + "-" + std::to_string(c.window.width()) + ".png");
        ShelfFixtures::writeFlatImage(picture, c.picture.width(), c.picture.height(), {200, 40, 40});
        ShelfPreviewWindow window(pdfs, workspace);
        window.resize(c.window);
        window.present({picture});
        QApplication::processEvents();
        ASSERT_EQ(window.mode(), ShelfPreviewWindow::Mode::image);

        const QRect shown = window.pictureRect();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown.size(), c.shown);
        } else {
            // Touches the room on one side, within it on the other, the picture's shape kept.
            EXPECT_LT(shown.width(), c.picture.width());
            EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.picture.width()) / c.picture.height(), 0.02);
            EXPECT_GT(shown.width() * shown.height(), c.window.width() * c.window.height() / 4);
        }
        EXPECT_TRUE(window.rect().contains(shown));
        EXPECT_NEAR(shown.center().x(), window.width() / 2, 2) << "centred across";

        // Drawn there, in its colour, and nothing of it outside.
        const QImage drawn = RenderSupport::render(window, Qt::white);
        EXPECT_EQ(QColor(drawn.pixel(shown.center())), QColor(200, 40, 40));
        EXPECT_EQ(QColor(drawn.pixel(shown.center().x(), shown.top() + 2)), QColor(200, 40, 40));
        EXPECT_NE(QColor(drawn.pixel(shown.left() - 3, shown.center().y())), QColor(200, 40, 40));
    }
}

// The window opens below the island, centred across its screen; without room
// there, centred on the screen.
TEST(ShelfPreviewWindow, OpensClearOfTheIsland) {
    struct Case {
        const char* name;
        QRect island;
        QRect screen;
        QRect expected;
    };
    const Case cases[] = {
        {"island at the top", {560, 0, 800, 320}, {0, 24, 1920, 1056}, {600, 332, 720, 560}},
        {"short room below: the window is lowered to fit",
         {560, 0, 800, 600},
         {0, 24, 1920, 1056},
         {600, 612, 720, 468}},
        {"a second screen", {2480, 0, 800, 320}, {1920, 0, 1920, 1080}, {2520, 332, 720, 560}},
        {"no room below the island: centred on the screen",
         {0, 0, 1920, 1000},
         {0, 0, 1920, 1080},
         {600, 260, 720, 560}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShelfPreviewWindow::placement({720, 560}, c.island, c.screen), c.expected) << c.name;

    TempFolder folder;
    const fs::path picture = folder / "photo.png";
    ShelfFixtures::writeFlatImage(picture, 400, 300, {40, 200, 40});
    PopplerQpdfDocuments pdfs;
    FakeWorkspace workspace;
    ShelfPreviewWindow window(pdfs, workspace);
    const QRect island(560, 0, 800, 320);
    window.present({picture}, island, QRect(0, 24, 1920, 1056));
    EXPECT_FALSE(window.geometry().intersects(island));
    EXPECT_EQ(window.geometry(), QRect(600, 332, 720, 560));
    EXPECT_EQ(window.pictureRect().size(), QSize(400, 300));
}

}  // namespace

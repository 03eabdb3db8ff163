// The shelf's preview window over the real PDF reader: pictures turned by
// their orientation tag, PDF pages, text files and everything else, paged
// with the keys.

#include "../../Services/Shelf/ShelfTestSupport.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include "Features/Shelf/ShelfPreviewWindow.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"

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

}  // namespace

// The shelf's views drawn offscreen over a shelf service with Fakes: the
// content view in its three styles, the tiles (pictures and the mouse), the
// action bar and the destination chips.

// The services come before any Qt header (Qt's "slots" macro).
#include "../../Services/Shelf/ShelfTestSupport.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakePdfDocuments.h"
#include "Platform/Fake/FakeShareTargets.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/MenuSupport.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/WheelSupport.h"

#include "Features/Shelf/ShelfActionBar.h"
#include "Features/Shelf/ShelfContentView.h"
#include "Features/Shelf/ShelfDestinationsRow.h"
#include "Features/Shelf/ShelfDropPrompt.h"
#include "Features/Shelf/ShelfPanelWindows.h"
#include "Features/Shelf/ShelfTile.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "Features/Shelf/ShelfViews.h"
#include "UI/Components/HoverButton.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ShelfTesting;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class ShelfViewsTests : public ::testing::Test {
protected:
    ShelfService& shelf() { return fixture.service(); }

    ShelfItem fileItem(const std::string& name) { return shelf().fileItem(writeFile(fixture.files / name)); }
    ShelfItem textItem(const std::string& text) { return shelf().textItem(text); }
    ShelfItem batchOf(int children) {
        ShelfItem batch = shelf().textItem("batch");
        batch.kind = ShelfItem::Kind::batch;
        batch.text.reset();
        batch.title = std::to_string(children) + " items";
        if (children > 0) {
            batch.children = std::vector<ShelfItem>{};
            for (int i = 0; i < children; ++i) batch.children->push_back(fileItem("c" + std::to_string(i) + ".txt"));
        }
        return batch;
    }
    // Adds the items, first item first on the shelf.
    void put(std::vector<ShelfItem> items) {
        shelf().add(items);
        settle();
    }

    ShelfFixture fixture;
    // Tile drags and drops convert mime data as the application does.
    DropTargetView::ScopedMimeConversion conversion{{&QtPasteboard::contentsOf, &QtPasteboard::mimeDataFor}};
};

// ---- content view

TEST_F(ShelfViewsTests, AnEmptyShelfShowsOnlyThePromptInEveryStyle) {
    for (auto style : {ShelfContentView::Style::peek, ShelfContentView::Style::strip, ShelfContentView::Style::grid}) {
        ShelfContentView view(shelf(), fixture.settings, fixture.workspace, style);
        view.resize(420, 160);
        view.show();
        settle();
        EXPECT_TRUE(view.prompt()->isVisibleTo(&view));
        EXPECT_FALSE(view.tileArea()->isVisibleTo(&view));
        if (view.toolbar()) {
            EXPECT_FALSE(view.toolbar()->isVisibleTo(&view));
        }
        if (view.actionBar()) {
            EXPECT_FALSE(view.actionBar()->isVisibleTo(&view));
        }
        EXPECT_EQ(view.prompt()->text(), "Drop files, text or links here");

        shelf().setDropTargeted(true);
        settle();
        view.prompt()->settle();
        EXPECT_EQ(view.prompt()->text(), "Drop to stash");
        EXPECT_STREQ(view.prompt()->symbol(), "tray.and.arrow.down.fill");
        EXPECT_DOUBLE_EQ(view.prompt()->scale(), 1.02);
        // The prompt shows the drag itself; the ring stays away.
        EXPECT_EQ(view.ringTarget(), 0.0);
        RenderSupport::save(RenderSupport::render(view, Qt::black, 2), "shelf-prompt-targeted");
        shelf().setDropTargeted(false);
        settle();
        view.prompt()->settle();
        EXPECT_DOUBLE_EQ(view.prompt()->scale(), 1.0);
    }
}

TEST_F(ShelfViewsTests, TheGridFitsColumnsToItsWidth) {
    put({fileItem("a.txt")});
    ShelfTileArea grid(shelf(), fixture.settings, ShelfTileArea::Axis::grid, false);
    struct Case {
        int width;
        std::int64_t columns;
        double columnWidth;
    };
    // A column is never narrower than its 92-point tile: 180 points hold one column, not two of 86.
    for (const Case& c : {Case{600, 6, 560.0 / 6}, Case{200, 2, 96}, Case{180, 1, 96}}) {
        grid.resize(c.width, 300);
        grid.show();
        settle();
        ASSERT_EQ(grid.viewport()->width(), c.width);
        EXPECT_EQ(grid.columnCount(), c.columns) << c.width;
        EXPECT_NEAR(grid.columnWidth(), c.columnWidth, 1e-9) << c.width;
    }
}

TEST_F(ShelfViewsTests, ALongShelfBuildsOnlyTheTilesInView) {
    std::vector<ShelfItem> items;
    for (int i = 0; i < 500; ++i) items.push_back(textItem("note " + std::to_string(i)));
    put(items);
    ASSERT_EQ(shelf().items().value().size(), 500u);

    ShelfContentView grid(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::grid);
    grid.resize(600, 400);
    grid.show();
    settle();
    const int built = grid.tileArea()->builtTileCount();
    EXPECT_GT(built, 0);
    EXPECT_LE(built, 6 * 4) << "more tiles than rows in view";
    // Scrolled to the end, the same tiles show the last items.
    grid.tileArea()->verticalScrollBar()->setValue(grid.tileArea()->verticalScrollBar()->maximum());
    settle();
    EXPECT_LE(grid.tileArea()->builtTileCount(), 6 * 4);
    bool lastShown = false;
    for (ShelfTile* tile : grid.tileArea()->shownTiles())
        lastShown |= tile->item().id == shelf().items().value().back().id;
    EXPECT_TRUE(lastShown);

    ShelfContentView strip(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::peek);
    strip.resize(400, 80);
    strip.show();
    settle();
    EXPECT_LE(strip.tileArea()->builtTileCount(), 6);
}

// The island's row that runs on past an edge fades a tile cut there into the
// black instead of cutting it off, on whichever side has more tiles beyond.
TEST_F(ShelfViewsTests, TheIslandsRowFadesATileCutByAnEdge) {
    std::vector<ShelfItem> items;
    for (int i = 0; i < 5; ++i) items.push_back(fileItem("file" + std::to_string(i) + ".txt"));
    put(items);
    const QSize tile = ShelfTile::compactMetrics.size();
    constexpr int kPitchGap = 8, kInset = 2;
    const int pitch = tile.width() + kPitchGap;
    // The edge halves the fifth tile.
    const int width = kInset + 4 * pitch + tile.width() / 2;

    ShelfContentView peek(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::peek);
    peek.resize(width, tile.height());
    peek.show();
    settle();
    ShelfTileArea& row = *peek.tileArea();
    ASSERT_EQ(row.viewport()->width(), width);
    // The same point of two tiles: tile `index`'s, `offset` points into it.
    const auto lightness = [&](const QImage& image, int x) {
        return RenderSupport::at(image, x, tile.height() * 0.3).lightness();
    };

    QImage image = RenderSupport::render(row, Qt::black);
    const int offset = tile.width() / 2 - 2;
    const int inFirst = lightness(image, kInset + offset), atEdge = lightness(image, kInset + 4 * pitch + offset);
    ASSERT_GT(inFirst, 20) << "the point must lie on a tile's card";
    EXPECT_LT(atEdge, inFirst / 3) << "the cut tile is not faded at the trailing edge";

    // At the end of the row the last tile shows whole and the first cut one fades at the leading edge.
    row.horizontalScrollBar()->setValue(row.horizontalScrollBar()->maximum());
    settle();
    const QImage unscrolled = image;
    image = RenderSupport::render(row, Qt::black);
    const int from = row.horizontalScrollBar()->value();
    const int lastTile = kInset + 4 * pitch - from;
    EXPECT_EQ(lightness(image, lastTile + offset), inFirst) << "a whole tile is faded";
    const int whole = lightness(unscrolled, from + 3);
    ASSERT_GT(whole, 20) << "the point must lie on a tile's card";
    EXPECT_LT(lightness(image, 3), whole / 3) << "the tile cut at the leading edge is not faded";
}

// Where the island leaves its row less than a tile's height (the smaller
// sizes with the tab row inside), the tiles stay whole: they drop their names
// (which the tooltip still gives) and their previews shrink to fit.
TEST_F(ShelfViewsTests, TheIslandsRowShowsWholeCardsAtEveryHeightItIsGiven) {
    std::vector<ShelfItem> items;
    for (int i = 0; i < 5; ++i) items.push_back(fileItem("quarterly report " + std::to_string(i) + ".pdf"));
    put(items);
    const int tileHeight = ShelfTile::compactMetrics.size().height();
    // In a host, as in the island: a window of its own would not go below its layout's minimum.
    QWidget host;
    host.resize(420, tileHeight);
    auto& peek =
        *new ShelfContentView(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::peek, &host);
    host.show();
    for (const int height : {tileHeight, tileHeight - 6, 40, 32}) {
        peek.setGeometry(0, 0, 420, height);
        settle();
        const ShelfTileArea& row = *peek.tileArea();
        const std::vector<ShelfTile*> tiles = row.shownTiles();
        ASSERT_FALSE(tiles.empty()) << height;
        for (const ShelfTile* tile : tiles) {
            // Inside the row's viewport and inside the view the island gives it.
            for (const QWidget* frame :
                 {static_cast<const QWidget*>(row.viewport()), static_cast<const QWidget*>(&peek)}) {
                const QRect shown(tile->mapTo(frame, QPoint()), tile->size());
                EXPECT_GE(shown.top(), 0) << "height " << height;
                EXPECT_LE(shown.bottom(), frame->height() - 1) << "a card cut at height " << height;
            }
            EXPECT_FALSE(tile->toolTip().isEmpty());
            if (height >= tileHeight)
                EXPECT_FALSE(tile->drawnTitle().isEmpty()) << "a tile's name is dropped with room for it";
            else
                EXPECT_TRUE(tile->drawnTitle().isEmpty()) << "a name drawn past the card at height " << height;
        }
        RenderSupport::save(RenderSupport::render(peek, Qt::black, 2), "shelf-row-" + std::to_string(height));
    }
}

TEST_F(ShelfViewsTests, TheToolbarFollowsTheShelf) {
    put({batchOf(5)});
    ShelfContentView view(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::grid);
    view.resize(600, 300);
    view.show();
    settle();
    EXPECT_EQ(view.countText(), "1 item");
    EXPECT_FALSE(view.removeSelectedButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.spinner()->isVisibleTo(&view));

    put({textItem("one"), textItem("two")});
    EXPECT_EQ(view.countText(), "3 items");
    view.selectAllButton()->click();
    settle();
    EXPECT_EQ(shelf().selection().value().size(), 3u);
    ASSERT_TRUE(view.removeSelectedButton()->isVisibleTo(&view));
    RenderSupport::save(RenderSupport::render(view, Qt::black, 2), "shelf-grid");
    view.removeSelectedButton()->click();
    settle();
    EXPECT_TRUE(shelf().items().value().empty());
    EXPECT_TRUE(view.prompt()->isVisibleTo(&view));
}

TEST_F(ShelfViewsTests, TheRingShowsWhileADragHoversAShelfWithItems) {
    put({textItem("x")});
    ShelfContentView view(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::strip);
    view.resize(420, 160);
    view.show();
    settle();
    EXPECT_EQ(view.ringTarget(), 0.0);
    shelf().setDropTargeted(true);
    settle();
    EXPECT_EQ(view.ringTarget(), 1.0);
    shelf().setDropTargeted(false);
    settle();
    EXPECT_EQ(view.ringTarget(), 0.0);
}

// ---- tile pictures

// Whether the tile's picture is covered by a batch card at a point given
// relative to the preview's centre, after rotating it by `degrees`.
bool cardAt(const QImage& image, QPointF centre, QPointF local, double degrees) {
    const double a = degrees * M_PI / 180;
    const QPointF p(centre.x() + local.x() * std::cos(a) - local.y() * std::sin(a),
                    centre.y() + local.x() * std::sin(a) + local.y() * std::cos(a));
    return RenderSupport::at(image, p.x(), p.y()).alpha() > 40;
}

TEST_F(ShelfViewsTests, BatchTilesStackACardPerChildUpToThree) {
    struct Case {
        int children;
        std::vector<double> leaning;  // card corners that must be covered
        std::vector<double> absent;
    };
    for (const Case& c : {Case{5, {-7, 0, 7}, {}}, Case{1, {-7}, {7}}, Case{0, {}, {-7, 0, 7}}}) {
        ShelfTile tile(shelf(), fixture.settings, false);
        tile.configure(batchOf(c.children), false, false);
        const QImage image = RenderSupport::render(tile, Qt::transparent, 2);
        RenderSupport::save(image, "shelf-tile-batch-" + std::to_string(c.children));
        const QPointF centre(tile.width() / 2.0, ShelfTile::regular.padding + ShelfTile::regular.preview / 2);
        for (double degrees : c.leaning)
            EXPECT_TRUE(cardAt(image, centre, {-19, -19}, degrees)) << c.children << " " << degrees;
        for (double degrees : c.absent)
            EXPECT_FALSE(cardAt(image, centre, {-19, -19}, degrees)) << c.children << " " << degrees;
        // The accent badge 20 points right and up of the centre, for every batch.
        // (left of its digits)
        const QColor badge = RenderSupport::at(image, centre.x() + 20 - 7, centre.y() - 20);
        EXPECT_GT(badge.red(), 200) << c.children;
        EXPECT_LT(badge.blue(), 120) << c.children;
    }
}

TEST_F(ShelfViewsTests, AMissingTileIsFadedAndBadged) {
    const ShelfItem item = fileItem("gone.txt");
    ShelfTile present(shelf(), fixture.settings, false), missing(shelf(), fixture.settings, false);
    present.configure(item, false, false);
    missing.configure(item, false, true);
    const QImage a = RenderSupport::render(present, Qt::transparent, 2),
                 b = RenderSupport::render(missing, Qt::transparent, 2);
    RenderSupport::save(b, "shelf-tile-missing");
    // The background at the bottom left corner area, away from the preview and badge.
    const double plain = RenderSupport::at(a, 8, present.height() - 4).alphaF(),
                 faded = RenderSupport::at(b, 8, present.height() - 4).alphaF();
    EXPECT_NEAR(faded / plain, 0.45, 0.08);
    // The red badge near the top right corner.
    const QColor badge = RenderSupport::at(b, missing.width() - 7, 7);
    EXPECT_GT(badge.red(), badge.green() + 40);
}

TEST_F(ShelfViewsTests, TextTilesShowAOneLineCaptionAndTip) {
    // 60 user-perceived characters, some of them several code points, over lines.
    std::string text = "first line\n\n  second\tline ";
    for (int i = 0; i < 20; ++i) text += "👍🏽é";
    ShelfTile tile(shelf(), fixture.settings, false);
    tile.configure(textItem(text), false, false);
    const QString caption = tile.caption();
    EXPECT_TRUE(caption.startsWith("first line second line 👍🏽")) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral("…")));
    // 39 graphemes and the ellipsis.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, caption);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) ++count;
    EXPECT_EQ(count, 40);
    EXPECT_TRUE(tile.toolTip().startsWith("first line second line")) << tile.toolTip().toStdString();
    RenderSupport::save(RenderSupport::render(tile, Qt::black, 2), "shelf-tile-text");

    ShelfTile link(shelf(), fixture.settings, true);
    link.configure(shelf().textItem("https://example.org/page"), false, false);
    EXPECT_EQ(link.toolTip(), "https://example.org/page");
    EXPECT_EQ(link.size(), ShelfTile::compactMetrics.size());
}

TEST_F(ShelfViewsTests, LongTitlesAreCutInTheMiddle) {
    ShelfItem item = textItem("x");
    item.title = "A very long title for a file that does not fit in two lines of the tile at all.txt";
    ShelfTile regular(shelf(), fixture.settings, false), compact(shelf(), fixture.settings, true);
    regular.configure(item, false, false);
    compact.configure(item, false, false);
    for (ShelfTile* tile : {&regular, &compact}) {
        const QString title = tile->drawnTitle();
        EXPECT_TRUE(title.contains(QStringLiteral("…"))) << title.toStdString();
        EXPECT_TRUE(title.startsWith("A ")) << title.toStdString();
        EXPECT_TRUE(title.endsWith(".txt")) << title.toStdString();
    }
    EXPECT_GT(regular.drawnTitle().size(), compact.drawnTitle().size());
}

// The tile's name as drawn, a line per entry: the pieces of text drawn under
// the preview, left to right within a line.
QStringList drawnNameLines(ShelfTile& tile) {
    const double below = tile.metrics().padding + tile.metrics().preview;
    std::vector<ViewFit::PaintedText> pieces;
    for (ViewFit::PaintedText& piece : ViewFit::paintedTexts(tile))
        if (piece.widget == &tile && piece.ink.top() >= below) pieces.push_back(std::move(piece));
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.ink.top() < b.ink.top(); });
    // Pieces of one line share its height; the next line starts below them.
    std::vector<std::vector<const ViewFit::PaintedText*>> lines;
    double lineBottom = -1;
    for (const ViewFit::PaintedText& piece : pieces) {
        if (lines.empty() || piece.ink.top() >= lineBottom) {
            lines.emplace_back();
            lineBottom = piece.ink.bottom();
        }
        lines.back().push_back(&piece);
        lineBottom = std::max(lineBottom, piece.ink.bottom());
    }
    QStringList text;
    for (auto& line : lines) {
        std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->ink.left() < b->ink.left(); });
        QString joined;
        for (const ViewFit::PaintedText* piece : line) joined += piece->text;
        text << joined.trimmed();
    }
    return text;
}

// Whether `lines` are `name` whole, in order, each break between two words (at
// a space or after a hyphen) or inside a word wider than a line alone.
::testing::AssertionResult brokenBetweenWords(const QString& name, const QStringList& lines, const QFont& font,
                                              double width) {
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < name.size() && name[at].isSpace()) ++at;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        skipSpace();
        if (name.mid(at, lines[i].size()) != lines[i])
            return ::testing::AssertionFailure() << "line \"" << lines[i].toStdString()
                                                 << "\" is not the next part of \"" << name.toStdString() << "\"";
        at += lines[i].size();
        if (i + 1 == lines.size() || at >= name.size() || name[at].isSpace() || lines[i].endsWith(QLatin1Char('-')))
            continue;
        qsizetype from = at, to = at;
        while (from > 0 && !name[from - 1].isSpace()) --from;
        while (to < name.size() && !name[to].isSpace()) ++to;
        const QString word = name.mid(from, to - from);
        if (QFontMetricsF(font).horizontalAdvance(word) <= width)
            return ::testing::AssertionFailure()
                   << "\"" << word.toStdString() << "\" broken after \"" << lines[i].toStdString() << "\" in "
                   << lines.join(" / ").toStdString();
    }
    skipSpace();
    if (at != name.size())
        return ::testing::AssertionFailure() << "the name's end is not drawn: " << lines.join(" / ").toStdString();
    return ::testing::AssertionSuccess();
}

// A tile's name wraps between its words, as the text preview does; a word
// wider than the line alone breaks inside, and nothing is cut or drawn over.
TEST_F(ShelfViewsTests, TileNamesBreakOnlyBetweenWords) {
    struct Case {
        std::string name;
        bool text;  // a clipboard text (else a file of that name)
        bool whole;  // fits a regular tile's two lines uncut
    };
    const Case cases[] = {
        {"A shelf-bound clipboard text", true, true},
        {"Pick up the dry cleaning on Thursday", true, false},
        {"Meeting notes.txt", false, true},
        {"Invoice 2026-0117 paid.pdf", false, false},
        {"Quarterly report for the board meeting in March.pdf", false, false},
        {"Screenshot from 2026-03-03 09-41-30.png", false, false},
        {"presentation-final-final-v3.odp", false, false},
        {"Supercalifragilisticexpialidocious.pdf", false, false},
    };
    // Every tile drawn, the regular ones above the compact ones, on one sheet.
    const QSize cell = ShelfTile::regular.size() + QSize(4, 4);
    const int compactTop = cell.height();
    QImage sheet(QSize(cell.width() * static_cast<int>(std::size(cases)),
                       compactTop + ShelfTile::compactMetrics.size().height() + 4) *
                     2,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::black);
    QPainter sheetPainter(&sheet);
    int column = 0;
    for (const Case& c : cases) {
        const ShelfItem item = c.text ? textItem(c.name) : fileItem(c.name);
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(c.name + (compact ? " (compact)" : ""));
            ShelfTile tile(shelf(), fixture.settings, compact);
            tile.configure(item, false, false);
            const ShelfTile::Metrics& m = tile.metrics();
            const QStringList lines = drawnNameLines(tile);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_LE(lines.size(), m.titleLines);
            if (c.whole && !compact) {
                EXPECT_EQ(tile.drawnTitle(), QString::fromStdString(c.name));
            }
            EXPECT_TRUE(brokenBetweenWords(tile.drawnTitle(), lines, ShelfViewSupport::font(m.titleSize, QFont::Medium),
                                           m.titleWidth));
            const ViewFit::Findings findings = ViewFit::check(tile, tile);
            EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
            sheetPainter.drawImage(QPoint(column * cell.width(), compact ? compactTop : 0),
                                   RenderSupport::render(tile, Qt::black, 2));
        }
        ++column;
    }
    sheetPainter.end();
    RenderSupport::save(sheet, "shelf-tile-names");
}

// ---- tile mouse

class ShelfTileMouseTests : public ShelfViewsTests {
protected:
    void SetUp() override {
        put({fileItem("a.txt"), fileItem("b.txt"), fileItem("c.txt")});
        for (int i = 0; i < 3; ++i) {
            tiles.push_back(std::make_unique<ShelfTile>(shelf(), fixture.settings, false));
            tiles.back()->configure(shelf().items().value()[i], false, false);
        }
        previousRunner = ShelfTile::dragRunner();
        ShelfTile::dragRunner() = [this](QDrag& drag) {
            drags.push_back(drag.mimeData()->urls().size());
            return answer;
        };
    }
    void TearDown() override { ShelfTile::dragRunner() = previousRunner; }

    UUID id(int i) const { return tiles[i]->item().id; }
    static void send(QWidget& w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&w, &event);
    }
    void click(int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(*tiles[i], QEvent::MouseButtonPress, {20, 20}, modifiers);
        send(*tiles[i], QEvent::MouseButtonRelease, {20, 20}, modifiers);
    }

    std::vector<std::unique_ptr<ShelfTile>> tiles;
    std::vector<qsizetype> drags;
    Qt::DropAction answer = Qt::IgnoreAction;
    ShelfTile::DragRunner previousRunner;
};

TEST_F(ShelfTileMouseTests, APressBecomesADragBeyondThreePoints) {
    send(*tiles[0], QEvent::MouseButtonPress, {20, 20});
    send(*tiles[0], QEvent::MouseMove, {23, 20});
    EXPECT_TRUE(drags.empty()) << "3 points is not yet a drag";
    send(*tiles[0], QEvent::MouseMove, {23.1, 20});
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], 1);
    send(*tiles[0], QEvent::MouseMove, {40, 20});
    EXPECT_EQ(drags.size(), 1u) << "one drag per press";
}

TEST_F(ShelfTileMouseTests, ModifiedClicksToggleAndPlainClicksCollapse) {
    click(0);
    EXPECT_EQ(shelf().selection().value(), ShelfService::ItemIDs{id(0)});
    click(1, Qt::ControlModifier);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(shelf().selection().value(), (ShelfService::ItemIDs{id(0), id(1), id(2)}));
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(shelf().selection().value(), (ShelfService::ItemIDs{id(0), id(2)}));
    click(1, Qt::ControlModifier);

    // A drag from a selected tile keeps the selection and carries all three.
    send(*tiles[1], QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(shelf().selection().value().size(), 3u) << "a press on a selected tile keeps the selection";
    send(*tiles[1], QEvent::MouseMove, {30, 30});
    send(*tiles[1], QEvent::MouseButtonRelease, {30, 30});
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], 3);
    EXPECT_EQ(shelf().selection().value().size(), 3u);

    // A plain click without a move collapses it on release.
    send(*tiles[1], QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(shelf().selection().value().size(), 3u);
    send(*tiles[1], QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(shelf().selection().value(), ShelfService::ItemIDs{id(1)});
}

TEST_F(ShelfTileMouseTests, ADoubleClickOpensThatItemAlone) {
    shelf().setSelection({id(0), id(2)});
    send(*tiles[1], QEvent::MouseButtonPress, {20, 20});
    send(*tiles[1], QEvent::MouseButtonRelease, {20, 20});
    send(*tiles[1], QEvent::MouseButtonDblClick, {20, 20});
    send(*tiles[1], QEvent::MouseButtonRelease, {20, 20});
    ASSERT_EQ(fixture.workspace.openedFiles.size(), 1u);
    EXPECT_EQ(fixture.workspace.openedFiles[0].filename(), "b.txt");
}

TEST_F(ShelfTileMouseTests, AnAcceptedDragRemovesOnlyWithTheSettingAndTrashesOwnedCopies) {
    struct Case {
        bool removeAfterDrag;
        Qt::DropAction answer;
        bool leaves;
    };
    for (const Case& c :
         {Case{false, Qt::CopyAction, false}, Case{true, Qt::IgnoreAction, false}, Case{true, Qt::MoveAction, true}}) {
        fixture.settings.shelfRemoveAfterDrag.set(c.removeAfterDrag);
        answer = c.answer;
        const auto before = shelf().items().value().size();
        send(*tiles[0], QEvent::MouseButtonPress, {20, 20});
        send(*tiles[0], QEvent::MouseMove, {40, 40});
        send(*tiles[0], QEvent::MouseButtonRelease, {40, 40});
        settle();
        EXPECT_EQ(shelf().items().value().size(), c.leaves ? before - 1 : before)
            << c.removeAfterDrag << " " << c.answer;
        EXPECT_TRUE(tiles[0]->draggedIDs().empty());
    }
}

// ---- rows that scroll sideways

// Four folders with long names pinned (more than the toolbar of a small
// island holds), twelve files on the shelf and the first of them selected
// (its "Remove Selected" takes room from the folders).
class ShelfRowWheelTests : public ShelfViewsTests {
protected:
    void SetUp() override {
        std::vector<fs::path> folders;
        for (const char* name : {"Quarterly reports 2024", "Client projects archive", "Photos from the summer holiday",
                                 "Invoices and receipts"})
            folders.push_back(fixture.files / name);
        for (const fs::path& folder : folders) fs::create_directories(folder);
        fixture.folderPicker.answer = folders;
        shelf().addDestination();
        std::vector<ShelfItem> items;
        for (int i = 0; i < 12; ++i) items.push_back(fileItem("photo-" + std::to_string(i) + ".jpg"));
        put(items);
        shelf().setSelection({items[0].id});
        settle();
    }

    // What lies at the end of a row, in its viewport: the pinned folders' "+",
    // the tile of the shelf's last item (off the row while it is not built).
    static std::function<QRect()> endOf(ShelfDestinationsRow& row) {
        return [&row] { return WheelSupport::inViewport(row, *row.pinButton()); };
    }
    std::function<QRect()> endOf(ShelfTileArea& row) {
        return [this, &row] {
            for (ShelfTile* tile : row.shownTiles())
                if (tile->item().id == shelf().items().value().back().id) return WheelSupport::inViewport(row, *tile);
            return QRect(-1, -1, 1, 1);
        };
    }
};

// A row that scrolls only sideways takes the vertical wheel, plain or with
// Shift, sideways (most mice have no other), and the wheel brings its end
// into view.
TEST_F(ShelfRowWheelTests, EachRowThatScrollsSidewaysTakesThePlainAndTheShiftedWheel) {
    struct Case {
        const char* name;
        ShelfContentView::Style style;
        QSize size;
    };
    for (const Case& c : {Case{"the pinned folders beside a selection", ShelfContentView::Style::grid, {420, 260}},
                          Case{"the island's row of tiles", ShelfContentView::Style::peek, {300, 80}},
                          Case{"the panel's row of tiles", ShelfContentView::Style::strip, {300, 160}}}) {
        SCOPED_TRACE(c.name);
        ShelfContentView view(shelf(), fixture.settings, fixture.workspace, c.style);
        view.resize(c.size);
        view.show();
        settle();
        if (c.style == ShelfContentView::Style::grid) {
            auto* row = view.findChild<ShelfDestinationsRow*>();
            ASSERT_TRUE(row);
            WheelSupport::expectScrollsSideways(*row, endOf(*row));
        } else {
            WheelSupport::expectScrollsSideways(*view.tileArea(), endOf(*view.tileArea()));
        }
    }
}

// Like the island's row of tiles, the pinned folders fade into the black at
// an edge with more of them beyond it instead of ending in a chip cut off
// there, which also says the row scrolls; the "+" at the end shows whole.
TEST_F(ShelfRowWheelTests, ThePinnedFoldersFadeAtAnEdgeWithMoreOfThemBeyondIt) {
    ShelfContentView view(shelf(), fixture.settings, fixture.workspace, ShelfContentView::Style::grid);
    view.resize(420, 260);
    view.show();
    settle();
    auto* row = view.findChild<ShelfDestinationsRow*>();
    ASSERT_TRUE(row);
    QScrollBar& bar = *row->horizontalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    const int width = row->viewport()->width();
    // Along the chips' fill, above their symbols and names.
    constexpr int kFillY = 2;
    // The chip that lies across viewport x `edge`.
    const auto chipAcross = [&](int edge) -> DestinationChip* {
        for (DestinationChip* chip : row->chips()) {
            const QRect frame = WheelSupport::inViewport(*row, *chip);
            if (frame.left() < edge && frame.right() >= edge) return chip;
        }
        return nullptr;
    };
    const auto lightness = [&](const QImage& image, int x) {
        return RenderSupport::at(image, row->viewport()->x() + x, row->viewport()->y() + kFillY).lightness();
    };

    QImage image = RenderSupport::render(*row, Qt::black);
    const int fill = lightness(image, WheelSupport::inViewport(*row, *row->chips()[0]).left() + 12);
    ASSERT_GT(fill, 20) << "the point must lie on a chip's fill";
    ASSERT_TRUE(chipAcross(width - 3)) << "no chip cut by the trailing edge";
    EXPECT_LT(lightness(image, width - 3), fill / 3) << "the chip cut at the trailing edge is not faded";

    bar.setValue(bar.maximum());
    settle();
    image = RenderSupport::render(*row, Qt::black);
    const QRect plus = WheelSupport::inViewport(*row, *row->pinButton());
    EXPECT_EQ(lightness(image, plus.center().x()), fill) << "the + at the end is faded";
    DestinationChip* cut = chipAcross(0);
    ASSERT_TRUE(cut) << "no chip cut by the leading edge";
    const int shown = WheelSupport::inViewport(*row, *cut).right();
    EXPECT_LT(lightness(image, std::min(shown, 28) / 2), fill * 3 / 4)
        << "the chip cut at the leading edge is not faded";
}

// ---- action bar

TEST_F(ShelfViewsTests, TheActionBarShowsOnlyWhatThereIs) {
    fixture.catalog.actions = {action("compress", {ShelfFileKind::image}), action("resize", {ShelfFileKind::image}),
                               action("convert", {ShelfFileKind::image}), action("ocr", {ShelfFileKind::image})};
    fixture.catalog.candidates[ShelfFileKind::image] = {"compress", "resize", "convert", "ocr"};
    put({fileItem("photo.png"), textItem("note")});
    ShelfActionBar bar(shelf());
    settle();
    EXPECT_FALSE(bar.hasContent());
    EXPECT_FALSE(bar.isVisibleTo(nullptr));

    auto idOf = [&](bool text) {
        for (const auto& item : shelf().items().value())
            if ((item.kind == ShelfItem::Kind::text) == text) return item.id;
        return UUID();
    };
    // One image selected: at most three suggestions, in the store's order.
    shelf().select(idOf(false), false);
    settle();
    ASSERT_TRUE(bar.hasContent());
    EXPECT_EQ(bar.suggestionIDs(), (std::vector<std::string>{"compress", "resize", "convert"}));
    bar.resize(400, bar.sizeHint().height());
    RenderSupport::save(RenderSupport::render(bar, Qt::black, 2), "shelf-action-bar-suggestions");
    // A text's selection has no suggestions: nothing to show.
    shelf().select(idOf(true), false);
    settle();
    EXPECT_FALSE(bar.hasContent());
}

TEST_F(ShelfViewsTests, AJobWithoutATotalShowsABarThatMovesWhileOnScreen) {
    std::atomic<bool> release{false};
    fixture.catalog.actions = {action("slow", {ShelfFileKind::other}, [&](const ShelfActionInput& input) {
        while (!release.load() && !input.progress->isCancelled()) std::this_thread::yield();
        return std::vector<ShelfActionResult>{};
    })};
    put({fileItem("thing.bin")});
    // The bar sits in a window, as in the shelf's panel and the island. With
    // no job its track is hidden, and its segment does not move.
    QWidget idleWindow;
    auto* idle = new ShelfActionBar(shelf(), &idleWindow);
    idleWindow.show();
    settle();
    EXPECT_FALSE(idle->progressBar()->isSpinning());

    shelf().run(fixture.catalog.actions[0], shelf().items().value());
    QWidget window;
    auto& bar = *new ShelfActionBar(shelf(), &window);
    settle();
    ASSERT_TRUE(bar.hasContent());
    EXPECT_EQ(bar.jobTitle(), "slow");
    EXPECT_TRUE(bar.progressBar()->isIndeterminate());
    // The segment moves only while the window is on screen.
    EXPECT_FALSE(bar.progressBar()->isSpinning());
    window.show();
    EXPECT_TRUE(bar.progressBar()->isSpinning());
    window.hide();
    EXPECT_FALSE(bar.progressBar()->isSpinning());
    window.show();
    EXPECT_TRUE(bar.progressBar()->isSpinning());
    bar.resize(400, 60);
    RenderSupport::save(RenderSupport::render(bar, Qt::black, 2), "shelf-action-bar-job");
    shelf().jobs().value().front().progress->setTotalUnitCount(4);
    shelf().jobs().value().front().progress->setCompletedUnitCount(1);
    bar.refresh();
    ASSERT_FALSE(bar.progressBar()->isIndeterminate());
    EXPECT_DOUBLE_EQ(*bar.progressBar()->fraction(), 0.25);
    EXPECT_FALSE(bar.progressBar()->isSpinning());
    release = true;
    shelf().waitForBackgroundWork();
    fixture.settle([&] { return shelf().jobs().value().empty(); });
}

// ---- peek handle

TEST_F(ShelfViewsTests, ThePeekHandleIsADarkDiscWithTheCountOnAnAccentBadge) {
    put({fileItem("a.txt"), fileItem("b.txt"), textItem("c")});
    ShelfPeekView peek(shelf());
    peek.resize(34, 34);
    const QImage image = RenderSupport::render(peek, Qt::transparent, 4);
    RenderSupport::save(image, "shelf-peek");
    EXPECT_EQ(RenderSupport::at(image, 1, 33).alpha(), 0) << "outside the disc";
    const QColor disc = RenderSupport::at(image, 17, 29);
    EXPECT_NEAR(disc.alphaF(), 0.85, 0.02);
    EXPECT_LT(disc.red(), 10);
    EXPECT_EQ(RenderSupport::at(image, 17, 21).rgb(), DesignTokens::Palette::accent.rgb()) << "the tray symbol";
    // The badge beside the "3", and its top and right ends: the whole badge
    // is inside the frame, which the window cuts at.
    for (const QPointF& p : {QPointF(20, 9), QPointF(25.5, 1.5), QPointF(32.5, 8.5)})
        EXPECT_EQ(RenderSupport::at(image, p.x(), p.y()).rgb(), DesignTokens::Palette::accent.rgb())
            << p.x() << "," << p.y();
}

// ---- destination chips

// Opens the chip's menu and picks "Remove Destination" in it; the menu's
// items, or none when it did not open or had no such item.
QStringList removeThroughMenu(DestinationChip& chip) {
    QStringList items;
    const bool picked = MenuSupport::whileOpen(chip, {[&](QPointer<QMenu>& menu) {
                                                   if (!menu) return false;
                                                   for (QAction* action : menu->actions()) items << action->text();
                                                   return MenuSupport::pick(*menu, "Remove Destination");
                                               }});
    if (!picked || !MenuSupport::afterMenu()) return {};
    return items;
}

class DestinationChipTests : public ShelfViewsTests {
protected:
    bool drop(DestinationChip& chip, const QMimeData& data) {
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chip, &enter);
        QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chip, &event);
        return event.isAccepted();
    }
};

TEST_F(DestinationChipTests, FilesAreCopiedTextIsRefusedAndAClickOpensTheFolder) {
    const fs::path folder = fixture.files / "Inbox";
    fs::create_directories(folder);
    DestinationChip chip({folder, false}, shelf(), fixture.settings, fixture.workspace);
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.label(), "Inbox");
    EXPECT_EQ(chip.toolTip().toStdString(), folder.string());

    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(drop(chip, text));
    EXPECT_FALSE(chip.isTargeted()) << "the highlight goes with the drag";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(writeFile(fixture.files / "report.txt", "r").string()))});
    EXPECT_TRUE(drop(chip, files));
    shelf().waitForBackgroundWork();
    fixture.settle([&] { return fs::exists(folder / "report.txt"); });
    EXPECT_EQ(readFile(folder / "report.txt"), "r");

    const QPointF inside(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, inside, chip.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&chip, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, chip.mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&chip, &release);
    ASSERT_EQ(fixture.workspace.openedFiles.size(), 1u);
    EXPECT_EQ(fixture.workspace.openedFiles[0], folder);
}

TEST_F(DestinationChipTests, TheRowShowsResolvedFoldersAndAPinButton) {
    ShelfDestinationsRow row(shelf(), fixture.settings, fixture.workspace);
    settle();
    EXPECT_TRUE(row.chips().empty());
    EXPECT_EQ(row.pinButton()->text(), "Destination");
    row.resize(300, row.sizeHint().height());
    RenderSupport::save(RenderSupport::render(row, Qt::black, 2), "shelf-destinations-none");
    const fs::path a = fixture.files / "A", b = fixture.files / "B";
    fs::create_directories(a);
    fs::create_directories(b);
    fixture.folderPicker.answer = std::vector<fs::path>{a, b};
    row.pinButton()->click();
    settle();
    ASSERT_EQ(row.chips().size(), 2u);
    EXPECT_EQ(row.chips()[0]->label(), "A");
    EXPECT_TRUE(row.pinButton()->text().isEmpty());
    row.resize(300, row.sizeHint().height());
    RenderSupport::save(RenderSupport::render(row, Qt::black, 2), "shelf-destinations");
    shelf().removeDestination(a);
    settle();
    ASSERT_EQ(row.chips().size(), 1u);
    EXPECT_EQ(row.chips()[0]->label(), "B");
}

// A pinned folder deleted while the row was away: shown again, the row has a
// dimmed chip for it that takes nothing, and its menu unpins it.
TEST_F(DestinationChipTests, APinnedFolderThatIsGoneKeepsADimmedChipWhoseMenuUnpinsIt) {
    const fs::path a = fixture.files / "A", gone = fixture.files / "Projects 2024", b = fixture.files / "B";
    for (const fs::path& folder : {a, gone, b}) fs::create_directories(folder);
    fixture.folderPicker.answer = std::vector<fs::path>{a, gone, b};
    shelf().addDestination();
    ShelfDestinationsRow row(shelf(), fixture.settings, fixture.workspace);
    row.resize(400, row.sizeHint().height());
    row.show();
    settle();
    row.hide();
    fs::remove_all(gone);
    fixture.bookmarks.breakBookmark(gone);
    row.show();
    settle();
    ASSERT_EQ(row.chips().size(), 3u);
    DestinationChip* missing = row.chips()[1];
    EXPECT_EQ(missing->label(), "Projects 2024");
    EXPECT_TRUE(missing->isMissing());
    EXPECT_FALSE(row.chips()[0]->isMissing());
    EXPECT_TRUE(missing->toolTip().startsWith(QString::fromStdString(gone.string()) + "\n"));
    RenderSupport::save(RenderSupport::render(row, Qt::black, 2), "shelf-destinations-missing");
    for (DestinationChip* chip : row.chips()) {
        EXPECT_TRUE(row.viewport()->rect().contains(QRect(chip->mapTo(row.viewport(), QPoint(0, 0)), chip->size())))
            << chip->label().toStdString() << " is shown whole";
        EXPECT_EQ(chip->size(), chip->sizeHint()) << chip->label().toStdString();
    }

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(writeFile(fixture.files / "report.txt", "r").string()))});
    EXPECT_FALSE(drop(*missing, files));
    const QPointF inside(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, inside, missing->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(missing, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, missing->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(missing, &release);
    EXPECT_TRUE(fixture.workspace.openedFiles.empty()) << "nothing to open";

    EXPECT_EQ(removeThroughMenu(*missing), QStringList{"Remove Destination"});
    settle();
    ASSERT_EQ(row.chips().size(), 2u);
    EXPECT_EQ(row.chips()[0]->label(), "A");
    EXPECT_EQ(row.chips()[1]->label(), "B");
    EXPECT_EQ(fixture.settings.shelfDestinations.value(),
              (std::vector<Bookmarks::Data>{FakeBookmarks::dataFor(a), FakeBookmarks::dataFor(b)}));
}

// A folder deleted while the row stays on screen: its chip is still drawn as
// it was, but its menu offers what the folder allows now.
TEST_F(DestinationChipTests, AFolderThatGoesWhileTheRowIsShownIsNotOfferedToOpen) {
    const fs::path gone = fixture.files / "Drafts";
    fs::create_directories(gone);
    fixture.folderPicker.answer = std::vector<fs::path>{gone};
    shelf().addDestination();
    ShelfDestinationsRow row(shelf(), fixture.settings, fixture.workspace);
    row.resize(400, row.sizeHint().height());
    row.show();
    settle();
    ASSERT_EQ(row.chips().size(), 1u);
    DestinationChip* chip = row.chips()[0];
    ASSERT_FALSE(chip->isMissing());
    fs::remove_all(gone);
    fixture.bookmarks.breakBookmark(gone);

    EXPECT_EQ(removeThroughMenu(*chip), QStringList{"Remove Destination"});
    settle();
    EXPECT_TRUE(row.chips().empty());
    EXPECT_TRUE(fixture.settings.shelfDestinations.value().empty());
}

// The section as the island shows it, at every size: empty, holding five
// files, and holding many files, texts, links and a batch.
TEST_F(ShelfViewsTests, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    FakePasteboard pasteboard;
    FakePdfDocuments pdfs;
    FakeShareTargets shareTargets;
    ShelfViews::registerViews(registry, shelf(), fixture.settings, {pasteboard, pdfs, fixture.workspace, shareTargets});
    SectionGallery gallery({registry, fixture.activities, fixture.queue, fixture.settings, [] { settle(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("shelf", name); };

    shoot("shelf-empty");
    // Five files: a full row of the grid at the larger sizes.
    std::vector<ShelfItem> five;
    for (const char* name : {"report.pdf", "holiday.jpg", "notes.txt", "budget.ods", "archive.zip"})
        five.push_back(fileItem(name));
    put(five);
    shoot("shelf-five-items");
    // Pinned folders beside the toolbar's buttons, one of them deleted since.
    const std::vector<fs::path> pinned{fixture.files / "Downloads", fixture.files / "Projects 2024",
                                       fixture.files / "Invoices"};
    for (const fs::path& folder : pinned) fs::create_directories(folder);
    fixture.folderPicker.answer = pinned;
    shelf().addDestination();
    fs::remove_all(pinned[1]);
    fixture.bookmarks.breakBookmark(pinned[1]);
    settle();
    shoot("shelf-pinned-folders");
    for (const fs::path& folder : pinned) shelf().removeDestination(folder);
    shelf().clearAll();
    settle();
    std::vector<ShelfItem> items;
    for (const char* name : {"Quarterly report for the board meeting in March.pdf", "holiday.jpg", "notes.txt",
                             "Screenshot from 2026-03-03 09-41-30.png", "archive.zip", "budget.ods", "song.flac",
                             "presentation-final-final-v3.odp"})
        items.push_back(fileItem(name));
    items.push_back(
        textItem("Remember to call the plumber about the leaking tap in the upstairs bathroom before Friday"));
    items.push_back(shelf().linkItem(*URL::parse("https://example.org/articles/how-to-keep-a-desk-tidy")));
    items.push_back(batchOf(5));
    for (int i = 0; i < 8; ++i) items.push_back(fileItem("photo-" + std::to_string(i) + ".jpg"));
    put(items);
    shoot("shelf-many-items");
}

// At every size of the island the wheel brings the end of each row into
// view: the pinned folders' "+" in the full island, the last tile of the row
// in the expanded one.
TEST_F(ShelfRowWheelTests, AtEverySizeTheWheelBringsTheEndOfEachRowIntoView) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    FakePasteboard pasteboard;
    FakePdfDocuments pdfs;
    FakeShareTargets shareTargets;
    ShelfViews::registerViews(registry, shelf(), fixture.settings, {pasteboard, pdfs, fixture.workspace, shareTargets});
    SectionGallery gallery({registry, fixture.activities, fixture.queue, fixture.settings, [] { settle(); }});

    gallery.forEachSize("shelf", IslandPresentation::full, [](QWidget& body, const QString& where) {
        SCOPED_TRACE(where.toStdString());
        auto* row = body.findChild<ShelfDestinationsRow*>();
        ASSERT_TRUE(row);
        if (row->horizontalScrollBar()->maximum() == 0)
            EXPECT_TRUE(row->viewport()->rect().contains(endOf(*row)()))
                << "the + is cut though the row does not scroll";
        else
            WheelSupport::expectScrollsSideways(*row, endOf(*row));
    });
    gallery.forEachSize("shelf", IslandPresentation::expanded, [this](QWidget& body, const QString& where) {
        SCOPED_TRACE(where.toStdString());
        auto* row = body.findChild<ShelfTileArea*>();
        ASSERT_TRUE(row);
        WheelSupport::expectScrollsSideways(*row, endOf(*row));
    });
    gallery.expectFits("shelf", "shelf-long-pinned-folders-selected");
}

}  // namespace

#include "UI/Components/EmptyStateView.h"

#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(EmptyStateViewTest, SymbolTileBesideTitleAndMessage) {
    EmptyStateView view("doc.on.clipboard.fill", QStringLiteral("Nothing copied yet"),
                        QStringLiteral("Copy some text and it shows up here."));
    view.resize(420, 90);
    view.show();
    const QImage image = RenderSupport::render(view, Qt::black, 2);
    RenderSupport::save(image, "empty-state");

    auto* symbol = view.findChild<SymbolView*>(QStringLiteral("emptyStateSymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name(), "doc.on.clipboard.fill");
    EXPECT_EQ(symbol->color(), DesignTokens::Palette::secondaryText);
    EXPECT_EQ(view.title(), QStringLiteral("Nothing copied yet"));
    EXPECT_EQ(view.shownMessage(), QStringLiteral("Copy some text and it shows up here."));

    // The tile sits at the left edge, centred vertically.
    auto* tile = symbol->parentWidget();
    EXPECT_EQ(tile->geometry(), QRect(0, (90 - EmptyStateView::tileSize) / 2, 40, 40));
    // Its fill is the control colour over the black (white at 9 %).
    const QColor fill = RenderSupport::at(image, 3, 45);
    EXPECT_NEAR(fill.redF(), 0.09, 0.02);
    // Title and message start to the right of the tile, 12 points on.
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("emptyStateTitle"))->x(), 52);
}

TEST(EmptyStateViewTest, ALongMessageWrapsToTwoLinesAndIsCut) {
    const QString message = QStringLiteral(
        "Watches follow a part of a window, a download, a build, a render or a number, and tell you when it "
        "changes, finishes or stops moving for a while; add one from the menu.");
    EmptyStateView view("eye.fill", QStringLiteral("No watches"), message);
    view.resize(300, 90);
    view.show();
    RenderSupport::save(RenderSupport::render(view, Qt::black, 2), "empty-state-long");
    const QStringList lines = view.shownMessage().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(message.startsWith(lines[0]));
}

// In a short row the message gives up lines and the tile shrinks, so
// nothing is drawn past the row's edge.
TEST(EmptyStateViewTest, AShortRowDropsMessageLinesAndShrinksTheTile) {
    QWidget holder;
    holder.resize(300, 38);
    auto* column = new QVBoxLayout(&holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view =
        new EmptyStateView("bell.slash", QStringLiteral("Notifications mirror is off"),
                           QStringLiteral("Turn it on in Settings to see new notifications in the island"), &holder);
    column->addWidget(view);
    holder.show();
    for (const auto& [height, lines] : std::vector<std::pair<int, int>>{{90, 2}, {38, 1}, {28, 0}}) {
        holder.resize(300, height);
        QApplication::processEvents();
        column->activate();
        SCOPED_TRACE(height);
        EXPECT_EQ(view->height(), height);
        const QString shown = view->shownMessage();
        EXPECT_EQ(shown.isEmpty() ? 0 : int(shown.count(QLatin1Char('\n'))) + 1, lines) << shown.toStdString();
        for (auto* child : view->findChildren<QWidget*>()) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(view->rect().contains(QRect(child->mapTo(view, QPoint()), child->size())))
                << child->objectName().toStdString();
        }
    }
    RenderSupport::save(RenderSupport::render(holder, Qt::black, 2), "empty-state-short");
}

}  // namespace

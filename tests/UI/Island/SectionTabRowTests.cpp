#include "Island/SectionTabRow.h"

#include "UI/DesignTokens.h"

#include "tests/UI/RenderSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const std::vector<SectionDescriptor> kSections = {
    {"home", "Home", "house.fill"},
    {"shelf", "Shelf", "tray.full.fill"},
    {"timer", "Timer", "timer"},
    {"ai", "AI Usage", "sparkles"},
    {"notifications", "Notifications", "bell.fill"},
};

QString badgeOf(const SectionTabButton* button) {
    const QWidget* badge = button->badgeView();
    if (!badge) return QStringLiteral("(none)");
    // The badge draws its text; its tooltip-free text is the button's badge text.
    return SectionTabRow::badgeText(button->badge());
}

}  // namespace

TEST(SectionTabRow, badgesReadTheCountUpTo99) {
    SectionTabRow row(kSections, std::nullopt,
                      {{"home", 7}, {"shelf", 99}, {"timer", 100}, {"ai", 2500}, {"notifications", 0}}, nullptr);
    const auto& buttons = row.buttons();
    ASSERT_EQ(buttons.size(), 5u);
    const QString expected[] = {"7", "99", "99+", "99+", "(none)"};
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(badgeOf(buttons[i]), expected[i]) << i;

    // Assistive tools read the uncapped count; a zero badge reads the title alone.
    EXPECT_EQ(buttons[3]->accessibleName(), QStringLiteral("AI Usage, 2500"));
    EXPECT_EQ(buttons[4]->accessibleName(), QStringLiteral("Notifications"));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Home"));

    for (int64_t count : {0, -3}) EXPECT_TRUE(SectionTabRow::badgeText(count).isEmpty());
}

TEST(SectionTabRow, buttonsSitInOrderAndBadgesOverhangTheirTopRightCorner) {
    SectionTabRow row(kSections, "timer", {{"shelf", 3}}, nullptr);
    row.resize(row.sizeHint());
    row.show();
    const QMargins m = SectionTabRow::overhang();
    EXPECT_EQ(row.sizeHint(), QSize(5 * 28 + 4 * 8 + m.left() + m.right(), 28 + m.top()));
    for (size_t i = 0; i < row.buttons().size(); ++i)
        EXPECT_EQ(row.buttons()[i]->geometry(), QRect(m.left() + int(i) * 36, m.top(), 28, 28)) << i;

    const QWidget* badge = row.buttons()[1]->badgeView();
    ASSERT_NE(badge, nullptr);
    const QRect button = row.buttons()[1]->geometry();
    EXPECT_EQ(badge->geometry().right(), button.right() + 5);
    EXPECT_EQ(badge->geometry().top(), button.top() - 4);
    EXPECT_TRUE(row.rect().contains(badge->geometry()));
    // The badge is drawn in the accent colour, above the button.
    const QImage image = RenderSupport::render(row);
    const QColor middle = QColor::fromRgba(image.pixel(badge->geometry().left() + 2, badge->geometry().center().y()));
    EXPECT_NEAR(middle.redF(), DesignTokens::Palette::accent.redF(), 0.05);
}

TEST(SectionTabRow, marksTheSelectedSectionAndReportsEveryClick) {
    std::vector<std::string> chosen;
    SectionTabRow row(kSections, "timer", {}, [&](const std::string& id) { chosen.push_back(id); });
    row.resize(row.sizeHint());
    for (const SectionTabButton* button : row.buttons())
        EXPECT_EQ(button->isSelected(), button->section().id == "timer") << button->section().id;

    row.buttons()[2]->click();  // the selected one
    row.buttons()[0]->click();
    EXPECT_EQ(chosen, (std::vector<std::string>{"timer", "home"}));
    // Clicking never changes the selection by itself.
    EXPECT_TRUE(row.buttons()[2]->isSelected());
    EXPECT_FALSE(row.buttons()[0]->isSelected());

    // Selected: a brighter circle than the others.
    const QImage image = RenderSupport::render(row);
    const auto circleAlpha = [&](const SectionTabButton* b) {
        return qAlpha(image.pixel(b->geometry().left() + 3, b->geometry().center().y()));
    };
    EXPECT_NEAR(circleAlpha(row.buttons()[2]), 0.24 * 255, 3);
    EXPECT_NEAR(circleAlpha(row.buttons()[0]), 0.09 * 255, 3);

    row.set(kSections, std::nullopt, {});
    for (const SectionTabButton* button : row.buttons()) EXPECT_FALSE(button->isSelected());
}

TEST(SectionTabRow, updatesKeepTheButtonsOfSectionsThatStay) {
    SectionTabRow row(kSections, std::nullopt, {{"ai", 4}}, nullptr);
    SectionTabButton* ai = row.buttons()[3];
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(ai, &enter);
    ASSERT_TRUE(ai->isHovering());

    row.set({kSections[3], kSections[0]}, "ai", {});
    ASSERT_EQ(row.buttons().size(), 2u);
    EXPECT_EQ(row.buttons()[0], ai);
    EXPECT_TRUE(ai->isHovering());
    EXPECT_EQ(ai->badgeView(), nullptr);
    EXPECT_EQ(row.findChildren<SectionTabButton*>().size(), 2);

    row.set({}, std::nullopt, {});
    EXPECT_TRUE(row.buttons().empty());
    EXPECT_EQ(row.sizeHint().width(), SectionTabRow::overhang().left() + SectionTabRow::overhang().right());
    EXPECT_TRUE(row.findChildren<QWidget*>().isEmpty());
}

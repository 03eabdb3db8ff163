#include "Features/Settings/SectionsSettingsView.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class TestModule final : public BasicFeatureModule {
public:
    explicit TestModule(const std::string& id) : BasicFeatureModule({id, "Title " + id, "music.note"}) {}
};

FeatureRegistry registryOf(const std::vector<std::string>& ids) {
    std::vector<FeatureRegistry::ModuleRef> modules;
    for (const std::string& id : ids) modules.push_back(std::make_shared<TestModule>(id));
    return FeatureRegistry(modules);
}

using Ids = std::vector<std::string>;

}  // namespace

TEST(SectionsSettingsView, RowsFollowTheStoredOrderMergedWithTheRegistry) {
    struct Case {
        const char* name;
        Ids stored;
        Ids shown;
        Ids afterMovingTheSecondUp;
    };
    const Case cases[] = {
        {"nothing stored", {}, {"a", "b", "c", "d"}, {"b", "a", "c", "d"}},
        {"unknown and repeated ids", {"b", "gone", "d", "b"}, {"b", "d", "a", "c"}, {"d", "b", "a", "c"}},
        {"a section newer than the order comes last", {"c", "a", "b"}, {"c", "a", "b", "d"}, {"a", "c", "b", "d"}},
    };
    const FeatureRegistry registry = registryOf({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTestBench bench;
        bench.settings.sectionOrder.set(c.stored);
        bench.takeWrites();
        SectionsSettingsView page(bench.settings, registry);
        EXPECT_EQ(page.rowIds(), c.shown);
        EXPECT_TRUE(bench.takeWrites().empty()) << "nothing is written until the first move";
        EXPECT_EQ(bench.settings.sectionOrder.value(), c.stored);

        page.upButton(c.shown[1])->click();
        EXPECT_EQ(bench.settings.sectionOrder.value(), c.afterMovingTheSecondUp);
        EXPECT_EQ(page.rowIds(), c.afterMovingTheSecondUp);
        EXPECT_EQ(bench.takeWrites(), Ids{"SectionOrder"});
    }
}

TEST(SectionsSettingsView, ArrowsStepAndStopAtTheEnds) {
    SettingsTestBench bench;
    const FeatureRegistry registry = registryOf({"a", "b", "c", "d"});
    SectionsSettingsView page(bench.settings, registry);
    EXPECT_FALSE(page.upButton("a")->isEnabled());
    EXPECT_TRUE(page.downButton("a")->isEnabled());
    EXPECT_TRUE(page.upButton("d")->isEnabled());
    EXPECT_FALSE(page.downButton("d")->isEnabled());

    page.upButton("d")->click();
    EXPECT_EQ(page.rowIds(), (Ids{"a", "b", "d", "c"}));
    EXPECT_FALSE(page.downButton("c")->isEnabled());
    EXPECT_TRUE(page.downButton("d")->isEnabled());
    page.downButton("a")->click();
    EXPECT_EQ(bench.settings.sectionOrder.value(), (Ids{"b", "a", "d", "c"}));

    const FeatureRegistry single = registryOf({"only"});
    SectionsSettingsView lonely(bench.settings, single);
    EXPECT_FALSE(lonely.upButton("only")->isEnabled());
    EXPECT_FALSE(lonely.downButton("only")->isEnabled());
}

TEST(SectionsSettingsView, DraggingARowStoresTheListsNewOrder) {
    struct Case {
        int from;
        int destination;
        Ids order;
    };
    const Case cases[] = {
        {0, 4, {"b", "c", "d", "a"}},  // the first of four to the end
        {3, 0, {"d", "a", "b", "c"}},  // the last to the top
        {1, 3, {"a", "c", "b", "d"}},  // before the element that stood at 3
    };
    const FeatureRegistry registry = registryOf({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SettingsTestBench bench;
        SectionsSettingsView page(bench.settings, registry);
        const std::string moved = page.rowIds()[static_cast<std::size_t>(c.from)];
        // What the list's internal move does when a row is dropped.
        ASSERT_TRUE(page.list()->model()->moveRows(QModelIndex(), c.from, 1, QModelIndex(), c.destination));
        EXPECT_EQ(bench.settings.sectionOrder.value(), c.order);
        EXPECT_EQ(page.rowIds(), c.order);
        // The row's own controls travelled with it.
        const int row = static_cast<int>(std::find(c.order.begin(), c.order.end(), moved) - c.order.begin());
        EXPECT_EQ(page.list()->itemWidget(page.list()->item(row))->findChild<QCheckBox*>()->text(),
                  QString::fromStdString("Title " + moved));
        EXPECT_EQ(page.upButton(c.order.front())->isEnabled(), false);
        EXPECT_EQ(page.downButton(c.order.back())->isEnabled(), false);
    }
}

TEST(SectionsSettingsView, TogglesSidesAndPlacementWriteTheirSettingsOnly) {
    SettingsTestBench bench;
    const FeatureRegistry registry = registryOf({"a", "b", "c"});
    SectionsSettingsView page(bench.settings, registry);
    page.show();
    EXPECT_TRUE(page.placementButton(0)->isChecked());
    EXPECT_EQ(page.sidePicker("b")->currentIndex(), 1) << "no stored side shows under";

    page.enabledToggle("b")->click();
    EXPECT_EQ(bench.settings.disabledSections.value(), std::set<std::string>{"b"});
    EXPECT_FALSE(page.sidePicker("b")->isEnabled());
    EXPECT_EQ(page.rowIds(), (Ids{"a", "b", "c"}));
    page.enabledToggle("b")->click();
    EXPECT_TRUE(bench.settings.disabledSections.value().empty());
    EXPECT_TRUE(page.sidePicker("b")->isEnabled());

    page.sidePicker("c")->button(0)->click();
    EXPECT_EQ(bench.settings.sectionSides.value(), (SettingsJsonForms::SectionSides{{"c", SatelliteSide::left}}));
    EXPECT_EQ(bench.takeWrites(), (Ids{"DisabledSections", "DisabledSections", "SectionSides"}));

    for (int placement : {1, 2}) {
        page.placementButton(placement)->click();
        for (const std::string& id : page.rowIds()) EXPECT_FALSE(page.sidePicker(id)->isVisible()) << placement;
    }
    EXPECT_EQ(bench.settings.buttonPlacement.value(), SectionButtonPlacement::hidden);
    page.placementButton(0)->click();
    EXPECT_TRUE(page.sidePicker("c")->isVisible());
    EXPECT_EQ(page.sidePicker("c")->currentIndex(), 0) << "stored sides stay";
    bench.takeWrites();

    // Changes made elsewhere (the island's own buttons, a reset) show at once, without writing back.
    bench.settings.sectionOrder.set({"c", "a"});
    bench.settings.disabledSections.set({"a"});
    bench.settings.sectionSides.set({{"c", SatelliteSide::right}});
    bench.settings.buttonPlacement.set(SectionButtonPlacement::inside);
    EXPECT_EQ(page.rowIds(), (Ids{"c", "a", "b"}));
    EXPECT_FALSE(page.enabledToggle("a")->isChecked());
    EXPECT_EQ(page.sidePicker("c")->currentIndex(), 2);
    EXPECT_TRUE(page.placementButton(1)->isChecked());
    EXPECT_EQ(bench.takeWrites(), (Ids{"SectionOrder", "DisabledSections", "SectionSides", "SectionButtonPlacement"}));
}

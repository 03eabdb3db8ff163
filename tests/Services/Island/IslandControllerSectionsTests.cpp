// The island controller's sections, badges, profiles, compact activity and
// settings observers.

#include "tests/Services/Island/IslandControllerTestBench.h"

#include "Services/Island/IslandInteraction.h"
#include "Services/Settings/SettingsWindowController.h"

namespace {

using namespace IslandControllerTesting;

class IslandControllerSectionsTests : public IslandControllerBench {
protected:
    std::vector<std::string> tabs() const {
        std::vector<std::string> ids;
        for (const SectionDescriptor& d : controller->model().sections.value()) ids.push_back(d.id);
        return ids;
    }

    static LiveActivityRef activity(const std::string& id, std::optional<std::string> section, double wingWidth) {
        auto made = std::make_shared<LiveActivity>();
        made->id = id;
        made->sectionID = std::move(section);
        made->wingWidth = wingWidth;
        return made;
    }
};

TEST_F(IslandControllerSectionsTests, TheStoredOrderComesFirstAndUnknownIdsAreIgnored) {
    settings->sectionOrder.set({"x", "calendar"});
    start();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"calendar", "home", "music", "shelf", "clipboard", "timer", "notes"}));
    EXPECT_EQ(section(), "calendar");
    const SectionDescriptor first = controller->model().sections.value().front();
    EXPECT_EQ(first, (SectionDescriptor{"calendar", "calendar", "calendar.symbol"}));
}

TEST_F(IslandControllerSectionsTests, DisablingTheOpenSectionSwitchesToTheFirstRemainingOneAtOnce) {
    start();
    controller->send(IslandEvent::selectSection("music"));
    queue.advance(1);
    const int64_t generation = controller->contentGeneration();
    clearProbe();

    settings->disabledSections.set({"music"});
    queue.runDue();
    EXPECT_EQ(section(), "home");
    EXPECT_EQ(controller->model().section.value(), "home");
    EXPECT_EQ(controller->model().contentOpacity.value(), 1) << "no fade";
    EXPECT_EQ(controller->contentGeneration(), generation);
    EXPECT_TRUE(probeLines().empty()) << "no event";
    EXPECT_EQ(modules["music"]->activations, (std::vector<bool>{true, false}));
    EXPECT_EQ(modules["home"]->activations, std::vector<bool>{true}) << "others are not told again";

    settings->disabledSections.set({});
    queue.runDue();
    EXPECT_EQ(modules["music"]->activations, (std::vector<bool>{true, false, true}));
}

TEST_F(IslandControllerSectionsTests, BadgesFollowThePublishersOfTheShownSections) {
    modules["shelf"]->badge = std::make_shared<Published<int64_t>>(3);
    modules["notes"]->badge = std::make_shared<Published<int64_t>>(0);
    start();
    EXPECT_EQ(controller->model().badges.value(), (std::map<std::string, int64_t>{{"shelf", 3}, {"notes", 0}}));
    modules["shelf"]->badge->set(120);
    EXPECT_EQ(controller->model().badges.value().at("shelf"), 120);

    settings->disabledSections.set({"shelf"});
    queue.runDue();
    EXPECT_EQ(controller->model().badges.value(), (std::map<std::string, int64_t>{{"notes", 0}}));
    modules["shelf"]->badge->set(5);
    EXPECT_FALSE(controller->model().badges.value().count("shelf")) << "the hidden section's subscription ended";
}

TEST_F(IslandControllerSectionsTests, AProfileFiltersTheTabsWithoutDeactivatingModules) {
    start();
    controller->send(IslandEvent::click());  // full, pinned, home
    queue.advance(1);

    profiles().choose("work");
    queue.runDue();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"calendar", "notes"}));
    EXPECT_EQ(section(), "notes") << "the profile's default section";
    EXPECT_EQ(controller->model().profileSymbol.value(), "briefcase");
    EXPECT_EQ(controller->model().profileName.value(), "Work");
    for (const auto& [id, module] : modules) EXPECT_EQ(module->activations, std::vector<bool>{true}) << id;
    // Open: the replace fade, no event.
    EXPECT_EQ(controller->model().contentOpacity.value(), 0);
    queue.advance(0.11);
    EXPECT_EQ(controller->model().section.value(), "notes");
    EXPECT_EQ(eventLines().size(), 1u);

    // A running activity of a hidden section joins the tabs.
    activities.post(activity("timer", std::string("timer"), 40), ActivityPriority::ongoing);
    queue.runDue();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"calendar", "notes", "timer"}));

    profiles().choose("default");
    queue.runDue();
    EXPECT_EQ(tabs().size(), 7u);
    EXPECT_EQ(controller->model().profileName.value(), std::nullopt);
}

TEST_F(IslandControllerSectionsTests, DeletingTheProfileInForceBringsBackTheUsersSections) {
    start();
    profiles().choose("work");
    queue.runDue();
    ASSERT_EQ(tabs(), (std::vector<std::string>{"calendar", "notes"}));

    // Edits of the profile in force show at once.
    IslandProfile work = *profiles().activeProfile();
    work.sections = std::vector<std::string>{"notes"};
    work.name = "Focus";
    profiles().update(work);
    queue.runDue();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"notes"}));
    EXPECT_EQ(controller->model().profileName.value(), "Focus");

    profiles().deleteProfile("work");
    queue.runDue();
    EXPECT_EQ(tabs().size(), 7u);
    EXPECT_EQ(controller->model().profileName.value(), std::nullopt);
    EXPECT_EQ(controller->model().profileSymbol.value(), "circle.grid.2x2");
}

TEST_F(IslandControllerSectionsTests, PlayingMusicLeadsTheTabsAndTheHoverOpening) {
    start();
    activities.post(activity("music", std::string("music"), 50), ActivityPriority::media);
    queue.runDue();
    EXPECT_EQ(tabs().front(), "music");
    EXPECT_EQ(section(), "home") << "the selection stays";
    controller->send(IslandEvent::hoverOpenElapsed());
    EXPECT_EQ(section(), "music");

    controller->send(IslandEvent::escape());
    settings->musicFirstWhilePlaying.set(false);
    queue.runDue();
    EXPECT_EQ(tabs().front(), "home");
    activities.end("music");
    queue.runDue();
}

TEST_F(IslandControllerSectionsTests, TheProfileMenuMarksTheDecidedProfileAndHoldsTheIslandOpen) {
    start();
    profiles().choose("play");
    queue.runDue();
    std::set<CloseBlocker> whileUp;
    host->onMenu = [&](const IslandMenu& menu) {
        whileUp = IslandInteraction::shared().blockers().value();
        for (const IslandMenuEntry& entry : menu)
            if (entry.title == "Work") entry.action();
    };
    host->actions.showProfiles();
    ASSERT_EQ(host->menus.size(), 1u);
    const IslandMenu& menu = host->menus[0];
    // The bench's two profiles, then the four built-ins.
    ASSERT_EQ(menu.size(), 11u);
    EXPECT_EQ(menu[0].title, "Play (chosen by you)");
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_EQ(menu[1].kind, IslandMenuEntry::Kind::separator);
    EXPECT_FALSE(menu[2].checked);
    EXPECT_TRUE(menu[3].checked);
    EXPECT_EQ(menu[3].symbol, "gamecontroller");
    EXPECT_EQ(menu[4].title, "Default");
    EXPECT_EQ(menu[8].kind, IslandMenuEntry::Kind::separator);
    EXPECT_EQ(menu[9].title, "Pause automatic switching");
    EXPECT_EQ(menu[10].title, "Edit Profiles…");
    EXPECT_EQ(whileUp, std::set<CloseBlocker>{CloseBlocker::menu});
    EXPECT_TRUE(IslandInteraction::shared().blockers().value().empty());
    EXPECT_EQ(profiles().decision().value().profileID, "work");

    std::optional<std::string> page;
    settingsWindow.presenter = [&](const std::optional<std::string>& p) { page = p; };
    menu[9].action();
    EXPECT_TRUE(settings->profilesPaused.value());
    menu[10].action();
    EXPECT_EQ(page, "profiles");
    settingsWindow.presenter = nullptr;
}

TEST_F(IslandControllerSectionsTests, AProfileDeletedWhileTheMenuIsUpIsNotChosen) {
    start();
    profiles().choose("play");
    queue.runDue();
    host->onMenu = [&](const IslandMenu& menu) {
        profiles().deleteProfile("work");
        for (const IslandMenuEntry& entry : menu)
            if (entry.title == "Work") entry.action();
    };
    host->actions.showProfiles();
    queue.runDue();
    ASSERT_EQ(host->menus.size(), 1u);
    EXPECT_EQ(profiles().decision().value().profileID, "play");
}

TEST_F(IslandControllerSectionsTests, ANewCompactActivityReshapesTheCompactIsland) {
    start();
    clearProbe();
    activities.post(activity("timer", std::string("timer"), 50), ActivityPriority::ongoing);
    queue.runDue();
    ASSERT_FALSE(host->reshapes.empty());
    EXPECT_EQ(host->reshapes.back().compactExtraWidth, 100);
    EXPECT_EQ(controller->model().compactActivityID.value(), "timer");
    EXPECT_EQ(controller->model().contentSize.value(), Size(260, 20));
    EXPECT_EQ(controller->model().contentOpacity.value(), 0);
    queue.advance(0.15);
    EXPECT_EQ(controller->model().contentOpacity.value(), 1);
    const auto lines = probeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "activity");
    EXPECT_EQ(lines[0]["section"], "timer");
    EXPECT_EQ(lines[0]["silhouette"].get<std::vector<double>>(), (std::vector<double>{830, 1057, 260, 20}));

    // The same activity with the same width changes nothing.
    const size_t reshapes = host->reshapes.size();
    activities.post(activity("timer", std::string("timer"), 50), ActivityPriority::ongoing);
    queue.runDue();
    EXPECT_EQ(host->reshapes.size(), reshapes);

    // While open only the model learns it; the wings come with the next compact.
    controller->send(IslandEvent::click());
    activities.end("timer");
    queue.runDue();
    EXPECT_EQ(controller->model().compactActivityID.value(), std::nullopt);
    EXPECT_EQ(probeLines().back()["kind"], "event");
}

// The root view reports the room the activity dots take beside the right
// wing when they would crowd its content: while the island is compact and
// shows the dots, each wing of the outline grows by it; with one activity
// the room counts for nothing, and while open it waits for the compact island.
TEST_F(IslandControllerSectionsTests, TheDotsRoomWidensTheCompactOutlineWhileTheDotsShow) {
    start();
    activities.post(activity("build", std::nullopt, 50), ActivityPriority::ongoing);
    activities.post(activity("lint", std::nullopt, 60), ActivityPriority::ambient);
    queue.runDue();
    ASSERT_EQ(controller->model().activityCount.value(), 2);
    ASSERT_EQ(controller->model().compactActivityID.value(), "build");
    const size_t before = host->reshapes.size();

    host->actions.dotsRoom(14);
    ASSERT_EQ(host->reshapes.size(), before + 1);
    EXPECT_EQ(host->reshapes.back().presentation, IslandPresentation::compact);
    EXPECT_EQ(host->reshapes.back().compactExtraWidth, 2 * (50 + 14));
    EXPECT_EQ(controller->model().contentSize.value(), Size(160 + 2 * 64, 20));
    EXPECT_EQ(controller->model().compactWingWidth.value(), 50) << "the wing's content keeps its poster's width";
    host->actions.dotsRoom(14);
    EXPECT_EQ(host->reshapes.size(), before + 1) << "the same room again changes nothing";

    // Opened and closed again: the compact outline keeps the room.
    controller->send(IslandEvent::click());
    queue.advance(1);
    host->actions.dotsRoom(19);
    EXPECT_EQ(host->reshapes.back().presentation, IslandPresentation::full);
    controller->send(IslandEvent::escape());
    queue.advance(1);
    EXPECT_EQ(host->reshapes.back().presentation, IslandPresentation::compact);
    EXPECT_EQ(host->reshapes.back().compactExtraWidth, 2 * (50 + 19));

    // One activity left: no dots, no room, even before the view says so.
    activities.end("lint");
    queue.runDue();
    host->actions.dotsRoom(19);
    controller->send(IslandEvent::click());
    queue.advance(1);
    controller->send(IslandEvent::escape());
    queue.advance(1);
    EXPECT_EQ(host->reshapes.back().compactExtraWidth, 100);
    host->actions.dotsRoom(0);
    EXPECT_EQ(host->reshapes.back().compactExtraWidth, 100);
}

TEST_F(IslandControllerSectionsTests, SizeChangesInQuickSuccessionRelocateOnceForced) {
    start();
    ASSERT_EQ(host->placements.size(), 1u);
    settings->islandSize.set(IslandSizePreset::large);
    queue.advance(0.02);
    settings->islandSize.set(IslandSizePreset::custom);
    queue.advance(0.02);
    settings->islandCustomWidth.set(1.2);
    queue.advance(0.05);
    EXPECT_EQ(host->placements.size(), 1u);
    queue.advance(0.02);
    EXPECT_EQ(host->placements.size(), 2u);
    EXPECT_DOUBLE_EQ(host->layout().widthScale, 1.2);

    // A display setting relocates without force: the same screen changes nothing.
    settings->pillOnPlainScreens.set(true);
    queue.runDue();
    EXPECT_EQ(host->placements.size(), 2u);
    settings->pillOnPlainScreens.set(false);
    queue.runDue();
    EXPECT_EQ(host->placements.size(), 3u);
    EXPECT_FALSE(host->metrics()->pill);
    EXPECT_EQ(host->metrics()->notchRect.size, Size(180, 24));
}

}  // namespace

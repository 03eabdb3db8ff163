// The island controller's start, stop, present and single event path, on the
// virtual clock with a recording window host.

#include "tests/Services/Island/IslandControllerTestBench.h"

#include "Services/Island/IslandInteraction.h"

namespace {

using namespace IslandControllerTesting;

class IslandControllerTests : public IslandControllerBench {};

std::vector<double> rect(const nlohmann::json& value) { return value.get<std::vector<double>>(); }

TEST_F(IslandControllerTests, StartPlacesACompactPillOnTheFirstSectionAndInstallsTheHooks) {
    EXPECT_FALSE(IslandCommands::shared().isOpen());
    EXPECT_TRUE(IslandCommands::shared().sections().empty());
    start();

    ASSERT_NE(host, nullptr);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    EXPECT_EQ(section(), "home");
    ASSERT_EQ(host->placements.size(), 1u);
    EXPECT_TRUE(host->metrics()->pill);
    EXPECT_EQ(host->panelFrame(), Rect(598, 717, 724, 363));
    EXPECT_EQ(controller->currentScreen()->name, "screen");
    EXPECT_EQ(monitors.globalCount(), 2u);
    EXPECT_EQ(monitors.localCount(), 5u);
    EXPECT_TRUE(profiles().isStarted());
    EXPECT_EQ(controller->model().profileSymbol.value(), "circle.grid.2x2");
    EXPECT_EQ(controller->model().contentSize.value(), Size(160, 20));

    const auto lines = probeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "relocate");
    EXPECT_EQ(rect(lines[0]["silhouette"]), (std::vector<double>{880, 1057, 160, 20}));

    EXPECT_EQ(IslandCommands::shared().sections(),
              (std::vector<std::string>{"home", "music", "shelf", "clipboard", "timer", "calendar", "notes"}));
    EXPECT_EQ(IslandCommands::shared().currentSection(), "home");
}

TEST_F(IslandControllerTests, PresentFromCompactSelectsThenPinsAndFocusesThePanel) {
    start();
    clearProbe();
    IslandCommands::shared().present("clipboard");

    const auto events = eventLines();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "selectSection(\"clipboard\")");
    EXPECT_EQ(events[0]["from"], "compact");
    EXPECT_EQ(events[0]["to"], "full");
    EXPECT_EQ(events[0]["transition"], "reveal");
    EXPECT_EQ(events[0]["pinned"], false);
    EXPECT_EQ(events[1]["event"], "click");
    EXPECT_EQ(events[1]["from"], "full");
    EXPECT_EQ(events[1]["to"], "full");
    EXPECT_EQ(events[1]["transition"], "none");
    EXPECT_EQ(events[1]["pinned"], true);
    EXPECT_EQ(events[1]["section"], "clipboard");
    EXPECT_EQ(rect(events[1]["silhouette"]), (std::vector<double>{660, 807, 600, 270}));
    EXPECT_EQ(rect(events[1]["window"]), (std::vector<double>{598, 717, 724, 363}));
    EXPECT_TRUE(host->allowsKey());
    EXPECT_TRUE(host->isKeyWindow());
    EXPECT_EQ(host->frontRequests, 1);

    // The section already shown, full and pinned: no event, yet the panel comes to the front again.
    clearProbe();
    controller->present("clipboard");
    EXPECT_TRUE(eventLines().empty());
    EXPECT_EQ(host->frontRequests, 2);
}

TEST_F(IslandControllerTests, PresentDoesNothingForAnUnlistedSectionOrAConcealedIsland) {
    settings->disabledSections.set({"notes"});
    start();
    clearProbe();
    controller->present("notes");
    controller->present("nothing");
    EXPECT_TRUE(probeLines().empty());
    EXPECT_EQ(host->frontRequests, 0);

    controller->send(IslandEvent::conceal());
    clearProbe();
    controller->present("home");
    EXPECT_EQ(presentation(), IslandPresentation::hidden);
    EXPECT_TRUE(probeLines().empty());
    EXPECT_EQ(host->frontRequests, 0);
}

TEST_F(IslandControllerTests, OnlyTheLastOfTwoQuickTransitionsRunsItsContentStep) {
    start();
    controller->send(IslandEvent::click());  // full, pinned, home
    queue.advance(1);
    std::vector<std::optional<std::string>> shown;
    Cancellable watch = controller->model().section.sink([&](const auto& s) { shown.push_back(s); });
    shown.clear();

    controller->send(IslandEvent::selectSection("timer"));
    queue.advance(0.05);
    controller->send(IslandEvent::selectSection("calendar"));
    EXPECT_EQ(controller->model().contentOpacity.value(), 0);
    EXPECT_EQ(controller->model().contentOpacityFade.value(), ContentFade::easeIn(0.1));
    queue.advance(0.2);

    EXPECT_EQ(shown, (std::vector<std::optional<std::string>>{"calendar"})) << "never the intermediate section";
    EXPECT_EQ(controller->model().contentOpacity.value(), 1);
    EXPECT_EQ(controller->model().contentOpacityFade.value(), ContentFade::easeOut(0.2));
}

TEST_F(IslandControllerTests, FadesFollowTheTransition) {
    start();
    IslandViewModel& model = controller->model();

    // Reveal: content switches at once, fades in after 0.14 s.
    controller->send(IslandEvent::click());
    EXPECT_EQ(model.contentPresentation.value(), IslandPresentation::full);
    EXPECT_EQ(model.contentOpacity.value(), 0);
    queue.advance(0.13);
    EXPECT_EQ(model.contentOpacity.value(), 0);
    queue.advance(0.02);
    EXPECT_EQ(model.contentOpacity.value(), 1);
    EXPECT_EQ(model.contentSize.value(), Size(480, 192));

    // Dismiss: fades out, then switches with no fade in.
    controller->send(IslandEvent::escape());
    EXPECT_EQ(model.contentPresentation.value(), IslandPresentation::full);
    EXPECT_EQ(model.contentOpacityFade.value(), ContentFade::easeIn(0.16));
    queue.advance(0.17);
    EXPECT_EQ(model.contentPresentation.value(), IslandPresentation::compact);
    EXPECT_EQ(model.contentOpacity.value(), 1);
    EXPECT_EQ(model.contentOpacityFade.value(), ContentFade::immediate());

    // With reduced motion a reveal fades in without the wait.
    reduceMotion = true;
    controller->send(IslandEvent::click());
    queue.runDue();
    EXPECT_EQ(model.contentOpacity.value(), 1);
}

TEST_F(IslandControllerTests, OnStateChangeFiresForOpeningClosingAndSectionChangesWhileOpen) {
    start();
    std::vector<std::pair<bool, std::optional<std::string>>> changes;
    IslandCommands::shared().onStateChange = [&](bool open, const std::optional<std::string>& s) {
        changes.emplace_back(open, s);
    };

    controller->send(IslandEvent::click());  // opens
    controller->send(IslandEvent::click());  // pin toggle: nothing
    controller->send(IslandEvent::selectSection("home"));  // already shown: nothing
    controller->send(IslandEvent::selectSection("music"));  // section change
    controller->send(IslandEvent::escape());  // closes
    controller->send(IslandEvent::escape());  // already closed: nothing
    EXPECT_EQ(changes, (std::vector<std::pair<bool, std::optional<std::string>>>{
                           {true, "home"}, {true, "music"}, {false, "music"}}));
}

TEST_F(IslandControllerTests, PagingToALargerSectionReshapesAFullIsland) {
    start();
    controller->send(IslandEvent::click());  // full and pinned, so it stays open
    controller->send(IslandEvent::selectSection("shelf"));
    queue.advance(1);
    host->reshapes.clear();

    controller->send(IslandEvent::pageNext());  // shelf (regular) -> clipboard (large)
    ASSERT_EQ(section(), "clipboard");
    ASSERT_EQ(host->reshapes.size(), 1u);
    EXPECT_EQ(host->reshapes[0].sizeClass, SectionSizeClass::large);
    EXPECT_EQ(host->silhouetteRect().size, Size(600, 270));

    controller->send(IslandEvent::pageNext());  // clipboard -> timer (regular)
    EXPECT_EQ(host->reshapes.size(), 2u);
    controller->send(IslandEvent::pageNext());  // timer -> calendar (wide)
    EXPECT_EQ(host->reshapes.size(), 3u);
    EXPECT_EQ(host->silhouetteRect().size, Size(600, 220));
}

TEST_F(IslandControllerTests, KeyboardFocusFollowsThePinAndTheSectionAndReturnsOnClose) {
    start();
    controller->send(IslandEvent::selectSection("notes"));  // full, not pinned, takes the keyboard
    EXPECT_TRUE(host->allowsKey());
    controller->send(IslandEvent::selectSection("home"));  // full, not pinned, no keyboard
    EXPECT_FALSE(host->allowsKey());
    controller->send(IslandEvent::click());  // pinned
    EXPECT_TRUE(host->allowsKey());

    host->orderFrontAndMakeKey();
    desktop.setFrontmost(4242);
    controller->send(IslandEvent::escape());
    EXPECT_FALSE(host->allowsKey());
    EXPECT_EQ(desktop.activations(), 1) << "the keyboard goes back to the frontmost application";
    host->isKey = false;  // as the window system does then

    controller->send(IslandEvent::click());
    controller->send(IslandEvent::escape());
    EXPECT_EQ(desktop.activations(), 1) << "the panel did not have the keyboard";
}

TEST_F(IslandControllerTests, WithoutNotchMetricsTheContentStillSwitchesButNothingIsReshaped) {
    screens.setScreens({});
    start();
    EXPECT_FALSE(host->metrics());
    const Size size = controller->model().contentSize.value();
    controller->send(IslandEvent::click());
    queue.advance(1);
    EXPECT_EQ(controller->model().contentPresentation.value(), IslandPresentation::full);
    EXPECT_TRUE(host->reshapes.empty());
    EXPECT_EQ(controller->model().contentSize.value(), size);
    EXPECT_EQ(eventLines().size(), 1u) << "the event is still traced";
}

TEST_F(IslandControllerTests, SettledOutlinesAreRecordedInScreenCoordinates) {
    start();
    clearProbe();
    controller->send(IslandEvent::click());
    host->callbacks.morphSettled();
    const auto lines = probeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "settled");
    EXPECT_EQ(lines[1]["to"], "full");
    EXPECT_FALSE(lines[1].contains("transition"));
    EXPECT_EQ(rect(lines[1]["silhouette"]), (std::vector<double>{720, 885, 480, 192}));
}

TEST_F(IslandControllerTests, StopDeactivatesEveryModuleAndRemovesTheInputs) {
    settings->disabledSections.set({"timer"});
    start();
    EXPECT_EQ(modules["home"]->activations, std::vector<bool>{true});
    EXPECT_TRUE(modules["timer"]->activations.empty());

    controller->stop();
    for (const auto& [id, module] : modules) EXPECT_EQ(module->activations.back(), false) << id;
    EXPECT_EQ(modules["timer"]->activations, std::vector<bool>{false});
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 0u);
}

TEST_F(IslandControllerTests, CallbacksAndHooksOutlivingTheControllerDoNothing) {
    start();
    auto actions = host->actions;
    auto callbacks = host->callbacks;
    moveOntoIsland();  // arms the open timer
    controller->send(IslandEvent::click());
    controller.reset();

    queue.advance(2);  // late timers and fades
    actions.click();
    actions.select("music");
    callbacks.pointerActivity();
    IslandCommands& commands = IslandCommands::shared();
    commands.dismiss();
    commands.open();
    commands.present("home");
    EXPECT_FALSE(commands.isOpen());
    EXPECT_FALSE(commands.currentSection());
    EXPECT_TRUE(commands.sections().empty());
}

TEST_F(IslandControllerTests, CommandHooksOpenAndDismissOnlyWhenThatChangesSomething) {
    start();
    IslandCommands& commands = IslandCommands::shared();
    commands.dismiss();
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    commands.open();
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_TRUE(controller->machine().isPinned());
    EXPECT_TRUE(commands.isOpen());
    commands.open();
    EXPECT_TRUE(controller->machine().isPinned()) << "open on an open island does not toggle the pin";
    commands.dismiss();
    EXPECT_EQ(presentation(), IslandPresentation::compact);

    controller->send(IslandEvent::conceal());
    commands.open();
    EXPECT_EQ(presentation(), IslandPresentation::hidden);
}

}  // namespace

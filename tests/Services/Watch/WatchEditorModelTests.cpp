// The watch editor's state and operations over the watch service with Fakes
// on the virtual clock: form conversions, saving watches and templates, the
// gallery, finding an edited watch's window, stills, proposals and the live
// preview.

#include "Services/Watch/WatchEditorModel.h"
#include "tests/Services/Watch/WatchTestBench.h"

#include <gtest/gtest.h>

namespace {

using Screen = WatchEditorModel::Screen;
using RuleKind = WatchEditorModel::RuleKind;
using FollowUpKind = WatchEditorModel::FollowUpKind;

const WatchTemplate& builtIn(const std::string& id) {
    for (const WatchTemplate& t : WatchTemplate::builtIns())
        if (t.id == id) return t;
    throw std::runtime_error("no template " + id);
}

class WatchEditorModelTest : public ::testing::Test, protected WatchTestBench {
protected:
    WatchEditorModelTest() {
        showWindow(1, "make");
        showWindow(2, "Watch Fixture - 3 items", "fixture");
    }

    // An editor on screen; a new watch without template starts from scratch.
    std::unique_ptr<WatchEditorModel> open(std::optional<RegionWatch> existing = std::nullopt,
                                           std::optional<WatchTemplate> watchTemplate = std::nullopt,
                                           bool fromScratch = true) {
        WatchEditorModel::Backends backends{*service, queue, [this] { ++closes; },
                                            [this] {
                                                UUID id;
                                                id.bytes[0] = 0xEE;
                                                id.bytes[15] = static_cast<std::uint8_t>(++editorIDs);
                                                return id;
                                            }};
        auto model =
            std::make_unique<WatchEditorModel>(std::move(backends), std::move(existing), std::move(watchTemplate));
        model->setVisible(true);
        if (fromScratch && model->screen() == Screen::gallery) model->startFromScratch();
        queue.runDue();
        return model;
    }

    int64_t captures() const { return static_cast<int64_t>(capture.requests().size()); }

    int closes = 0;
    int editorIDs = 0;
};

TEST_F(WatchEditorModelTest, TheScreenFollowsPermissionTemplateAndExistingWatch) {
    allowed = false;
    make();
    auto model = open(std::nullopt, std::nullopt, false);
    EXPECT_EQ(model->screen(), Screen::permission);
    // "Grant Access…" asks again; once allowed the gallery shows (a new watch without template).
    allowed = true;
    model->requestPermission();
    EXPECT_EQ(model->screen(), Screen::gallery);
    EXPECT_TRUE(model->windows().empty()) << "windows load only once the editor screen shows";
    model->startFromScratch();
    queue.runDue();
    EXPECT_EQ(model->screen(), Screen::editor);
    EXPECT_EQ(model->windows().size(), 2u);

    // A template given at opening, or a watch to edit, goes straight to the editor.
    EXPECT_EQ(open(std::nullopt, builtIn("builtin.build"), false)->screen(), Screen::editor);
    EXPECT_EQ(open(watchOf(1, WatchRule::textChanges()), std::nullopt, false)->screen(), Screen::editor);
}

TEST_F(WatchEditorModelTest, FormAndRuleConvertBothWays) {
    auto model = open();
    EXPECT_EQ(model->rule(), WatchRule::textAppears(""));
    EXPECT_FALSE(model->ruleValid()) << "an empty text";
    const struct {
        RuleKind kind;
        std::string text;
        WatchRule rule;
        bool valid;
    } built[] = {
        {RuleKind::textAppears, " \t", WatchRule::textAppears(" \t"), false},
        {RuleKind::textAppears, "Succeeded", WatchRule::textAppears("Succeeded"), true},
        {RuleKind::textMatches, "(failed|error)", WatchRule::textMatches("(failed|error)"), true},
        {RuleKind::textMatches, "(", WatchRule::textMatches("("), false},
        {RuleKind::textMatches, "", WatchRule::textMatches(""), false},
        {RuleKind::numberAtLeast, "", WatchRule::number(WatchComparison::atLeast, 100), true},
        {RuleKind::numberAtMost, "", WatchRule::number(WatchComparison::atMost, 100), true},
        {RuleKind::pixelsChange, "", WatchRule::pixelsChange(0.06), true},
        {RuleKind::stopsChanging, "", WatchRule::stopsChanging(10), true},
        {RuleKind::progressBar, "", WatchRule::progressBar(1.0), true},
        {RuleKind::countdownEnds, "", WatchRule::countdownEnds(), true},
    };
    for (const auto& c : built) {
        model->setKind(c.kind);
        model->setText(c.text);
        EXPECT_EQ(model->rule(), c.rule) << WatchEditorModel::toString(c.kind) << " " << c.text;
        EXPECT_EQ(model->ruleValid(), c.valid) << WatchEditorModel::toString(c.kind) << " " << c.text;
    }
    model->setKind(RuleKind::progressBar);
    model->setPercent(5);
    EXPECT_EQ(model->rule(), WatchRule::progressBar(0.05));

    // Loading sets the kind and its one field; equal reads as at least, a pixel threshold is not kept.
    const struct {
        WatchRule loaded;
        RuleKind kind;
        WatchRule savedBack;
    } loads[] = {
        {WatchRule::number(WatchComparison::equal, 42), RuleKind::numberAtLeast,
         WatchRule::number(WatchComparison::atLeast, 42)},
        {WatchRule::number(WatchComparison::atMost, 3), RuleKind::numberAtMost,
         WatchRule::number(WatchComparison::atMost, 3)},
        {WatchRule::pixelsChange(0.3), RuleKind::pixelsChange, WatchRule::pixelsChange(0.06)},
        {WatchRule::progressBar(0.95), RuleKind::progressBar, WatchRule::progressBar(0.95)},
        {WatchRule::stopsChanging(25), RuleKind::stopsChanging, WatchRule::stopsChanging(25)},
        {WatchRule::textMatches("ok|done"), RuleKind::textMatches, WatchRule::textMatches("ok|done")},
    };
    for (const auto& c : loads) {
        model->load(c.loaded);
        EXPECT_EQ(model->kind(), c.kind);
        EXPECT_EQ(model->rule(), c.savedBack);
    }
    // The text kinds share one text: switching keeps it.
    model->setKind(RuleKind::textAppears);
    EXPECT_EQ(model->rule(), WatchRule::textAppears("ok|done"));
    EXPECT_EQ(WatchEditorModel::ruleKindFromString("progressBar"), RuleKind::progressBar);
    EXPECT_FALSE(WatchEditorModel::ruleKindFromString("ProgressBar"));
}

TEST_F(WatchEditorModelTest, FollowUpsConvertBothWays) {
    auto model = open();
    const struct {
        FollowUpKind kind;
        std::string text;
        double minutes;
        WatchFollowUp expected;
    } built[] = {
        {FollowUpKind::none, "x", 5, WatchFollowUp::none()},
        {FollowUpKind::openFile, "", 5, WatchFollowUp::none()},
        {FollowUpKind::openFile, " /tmp/report.pdf\t", 5, WatchFollowUp::openFile("/tmp/report.pdf")},
        {FollowUpKind::runShortcut, " \t ", 5, WatchFollowUp::none()},
        {FollowUpKind::runShortcut, " Lights on\n", 5, WatchFollowUp::runShortcut("Lights on\n")},
        {FollowUpKind::startTimer, "", 25, WatchFollowUp::startTimer(1500)},
    };
    for (const auto& c : built) {
        model->setFollowUpKind(c.kind);
        model->setFollowUpText(c.text);
        model->setFollowUpMinutes(c.minutes);
        EXPECT_EQ(model->followUp(), c.expected) << WatchEditorModel::toString(c.kind) << " " << c.text;
    }

    const struct {
        double seconds;
        double minutes;
    } timerCases[] = {{90, 2}, {20, 1}, {0, 1}, {150, 3}, {1500, 25}};
    for (const auto& c : timerCases) {
        model->setFollowUpText("kept");
        model->loadOutcome({false, true, WatchFollowUp::startTimer(c.seconds)});
        EXPECT_EQ(model->followUpKind(), FollowUpKind::startTimer);
        EXPECT_EQ(model->followUpMinutes(), c.minutes) << c.seconds;
        EXPECT_EQ(model->followUpText(), "kept");
        EXPECT_FALSE(model->outcome().sound);
    }
    model->loadOutcome({true, true, WatchFollowUp::runShortcut("Lights")});
    EXPECT_EQ(model->followUpKind(), FollowUpKind::runShortcut);
    EXPECT_EQ(model->followUpText(), "Lights");
    model->loadOutcome({true, true, WatchFollowUp::none()});
    EXPECT_EQ(model->followUpKind(), FollowUpKind::none);
    EXPECT_EQ(model->followUpText(), "");
}

TEST_F(WatchEditorModelTest, SavingANewWatchNamesItAfterItsWindow) {
    showWindow(3, "untitled", "");  // a window without an application
    const struct {
        std::uint32_t window;
        std::string typed;
        std::string name;
        std::optional<std::string> bundleID;
        std::string appName;
    } cases[] = {
        {2, "", "fixture", "fixture", "fixture"},
        {2, "  ", "  ", "fixture", "fixture"},
        {2, "Tests pass", "Tests pass", "fixture", "fixture"},
        {3, "", "Watch", std::nullopt, "?"},
    };
    for (const auto& c : cases) {
        removeAllWatches();
        auto model = open();
        model->setKind(RuleKind::textAppears);
        model->setText("done");
        model->save();
        EXPECT_TRUE(service->watches().value().empty()) << "no window chosen: nothing saved";
        model->select(c.window);
        queue.runDue();
        model->setName(c.typed);  // after the still, which fills an empty name
        const int before = closes;
        model->save();
        ASSERT_EQ(service->watches().value().size(), 1u) << c.typed;
        const RegionWatch& saved = service->watches().value().front();
        EXPECT_EQ(saved.name, c.name);
        EXPECT_EQ(saved.appBundleID, c.bundleID);
        EXPECT_EQ(saved.appName, c.appName);
        EXPECT_EQ(saved.windowID, c.window);
        EXPECT_EQ(saved.region, WatchEditorModel::initialRegion());
        EXPECT_EQ(saved.rule, WatchRule::textAppears("done"));
        EXPECT_EQ(saved.interval, RegionWatch::kDefaultInterval);
        EXPECT_EQ(saved.templateID, std::nullopt);
        EXPECT_EQ(closes, before + 1);
    }
    EXPECT_EQ(service->watches().value().front().windowTitle, "untitled");
}

TEST_F(WatchEditorModelTest, SavingAnEditedWatchKeepsItsIdentityAndSwitchesItOn) {
    RegionWatch watch = watchOf(1, WatchRule::pixelsChange(0.3), "Build", 7);
    watch.enabled = false;
    watch.templateID = "builtin.changed";
    watch.outcome = {true, false, WatchFollowUp::startTimer(90)};
    service->add(watch);
    auto model = open(watch);
    EXPECT_EQ(model->selectedID(), 1u);
    EXPECT_EQ(model->name(), "Build");
    EXPECT_EQ(model->region(), watch.region);
    EXPECT_EQ(model->currentTemplate()->id, "builtin.changed");
    EXPECT_EQ(model->followUpMinutes(), 2);
    // The list pauses it meanwhile: saving starts from the watch as it was opened.
    service->toggle(watch.id);
    model->save();
    ASSERT_EQ(service->watches().value().size(), 1u);
    const RegionWatch& saved = service->watches().value().front();
    EXPECT_EQ(saved.id, watch.id);
    EXPECT_EQ(saved.interval, 7);
    EXPECT_TRUE(saved.enabled);
    EXPECT_EQ(saved.rule, WatchRule::pixelsChange(0.06));
    EXPECT_EQ(saved.outcome, (WatchOutcome{true, false, WatchFollowUp::startTimer(120)}));
    EXPECT_EQ(saved.templateID, "builtin.changed");
}

TEST_F(WatchEditorModelTest, AnEditedWatchFindsItsWindowByIdThenByApplicationAndExactTitle) {
    const struct {
        std::uint32_t storedID;
        std::string storedTitle;
        std::optional<std::uint32_t> found;
    } cases[] = {
        {1, "whatever", 1},  // by id
        {99, "make", 1},  // the application restarted: same class, same title
        {99, "make (2)", std::nullopt},  // retitled: not found
    };
    for (const auto& c : cases) {
        RegionWatch watch = watchOf(c.storedID, WatchRule::textChanges());
        watch.windowTitle = c.storedTitle;
        watch.templateID = "gone";
        auto model = open(watch);
        EXPECT_EQ(model->selectedID(), c.found) << c.storedID << " " << c.storedTitle;
        // The rest of the watch loads all the same.
        EXPECT_EQ(model->kind(), RuleKind::textChanges);
        EXPECT_EQ(model->name(), "Build");
        EXPECT_FALSE(model->currentTemplate());
        EXPECT_EQ(model->snapshot().has_value(), c.found.has_value());
    }
}

TEST_F(WatchEditorModelTest, SaveAsTemplateMakesOneUserTemplateThenUpdatesIt) {
    auto model = open(std::nullopt, builtIn("builtin.download"));
    EXPECT_EQ(model->name(), "Download finished");
    EXPECT_FALSE(model->updatesTemplate());
    model->select(1);
    queue.runDue();
    model->setName("  My download ");
    model->setFollowUpKind(FollowUpKind::runShortcut);
    model->setFollowUpText("Lights");
    model->saveTemplate();
    ASSERT_EQ(service->templates().value().size(), 1u);
    WatchTemplate made = service->templates().value().front();
    EXPECT_FALSE(made.isBuiltIn());
    EXPECT_EQ(made.id.size(), 36u);
    EXPECT_EQ(made.id, UUID::parse(made.id)->toString()) << "upper-case text";
    EXPECT_EQ(made.name, "My download");
    EXPECT_EQ(made.symbol, "arrow.down.circle");
    EXPECT_EQ(made.rule, WatchRule::progressBar(0.99));
    EXPECT_EQ(made.outcome.followUp, WatchFollowUp::runShortcut("Lights"));
    EXPECT_FALSE(made.adapts);
    EXPECT_EQ(model->notice(), "Saved as a template");
    EXPECT_TRUE(model->updatesTemplate());

    model->setKind(RuleKind::countdownEnds);
    model->saveTemplate();
    ASSERT_EQ(service->templates().value().size(), 1u);
    EXPECT_EQ(service->templates().value().front().id, made.id);
    EXPECT_EQ(service->templates().value().front().rule, WatchRule::countdownEnds());
    EXPECT_EQ(model->notice(), "Template updated");
    // The watch then records the user template.
    model->save();
    EXPECT_EQ(service->watches().value().front().templateID, made.id);

    // Without any template and without a name: "My template" with the eye.
    auto plain = open();
    plain->setText("x");
    plain->saveTemplate();
    EXPECT_EQ(service->templates().value().back().name, "My template");
    EXPECT_EQ(service->templates().value().back().symbol, "eye");
}

TEST_F(WatchEditorModelTest, TheGalleryAppliesDuplicatesRenamesAndDeletes) {
    auto model = open(std::nullopt, std::nullopt, false);
    ASSERT_EQ(model->screen(), Screen::gallery);
    EXPECT_EQ(model->galleryTemplates().size(), 8u);

    model->duplicate(builtIn("builtin.build"));
    queue.runDue();
    auto list = model->galleryTemplates();
    ASSERT_EQ(list.size(), 9u);
    const WatchTemplate copy = list.back();
    EXPECT_EQ(copy.name, "Build or CI result copy");

    // Built-ins can be neither renamed nor deleted.
    model->beginRename(builtIn("builtin.build"));
    EXPECT_FALSE(model->renaming());
    model->removeTemplate(builtIn("builtin.build"));
    EXPECT_EQ(model->galleryTemplates().size(), 9u);

    model->beginRename(copy);
    EXPECT_EQ(model->renameText(), copy.name);
    model->setRenameText(" \t");
    EXPECT_FALSE(model->canRename());
    model->commitRename();
    EXPECT_TRUE(model->renaming()) << "a blank name cannot be confirmed";
    model->setRenameText("  CI ");
    model->commitRename();
    EXPECT_FALSE(model->renaming());
    EXPECT_EQ(model->galleryTemplates().back().name, "CI");
    EXPECT_EQ(model->galleryTemplates().back().id, copy.id);

    // Start from scratch keeps the form; applying replaces the name and rule, not the window or region.
    model->startFromScratch();
    queue.runDue();
    model->select(2);
    model->setRegion(Rect(0.1, 0.1, 0.3, 0.3));
    model->setName("typed");
    model->showTemplates();
    EXPECT_EQ(model->screen(), Screen::gallery);
    model->apply(builtIn("builtin.threshold"));
    EXPECT_EQ(model->screen(), Screen::editor);
    EXPECT_EQ(model->name(), "Number crosses a limit");
    EXPECT_EQ(model->kind(), RuleKind::numberAtLeast);
    EXPECT_EQ(model->selectedID(), 2u);
    EXPECT_EQ(model->region(), Rect(0.1, 0.1, 0.3, 0.3));

    model->removeTemplate(copy);
    queue.runDue();
    EXPECT_EQ(model->galleryTemplates().size(), 8u);
}

TEST_F(WatchEditorModelTest, TheStillFillsAnEmptyNameAndALateStillOfAnotherWindowIsDropped) {
    auto model = open(std::nullopt, builtIn("builtin.changed"));
    model->setName("");
    holdScreenWork = true;
    paint(1, 10);
    paint(2, 200);
    model->select(1);
    model->select(2);
    EXPECT_FALSE(model->snapshot());
    ASSERT_EQ(held.size(), 2u);
    // The second window's still arrives first, the first window's after it.
    auto first = std::move(held.front());
    auto second = std::move(held.back());
    held.clear();
    second();
    queue.runDue();
    first();
    queue.runDue();
    ASSERT_TRUE(model->snapshot());
    EXPECT_EQ(model->snapshot()->pixels[0], 200);
    EXPECT_EQ(model->name(), "fixture");
    EXPECT_EQ(model->snapshot()->width, 400);

    // A name typed before choosing stays.
    holdScreenWork = false;
    model->setName("Mine");
    model->select(1);
    queue.runDue();
    EXPECT_EQ(model->name(), "Mine");
    // A window that cannot be captured: no still, still selected.
    capture.removePicture(1);
    model->select(1);
    queue.runDue();
    EXPECT_FALSE(model->snapshot());
    EXPECT_EQ(model->selectedID(), 1u);
}

TEST_F(WatchEditorModelTest, AnAdaptingTemplateProposesARuleForTheDrawnRegion) {
    recognizer.setDefaultText("");
    auto model = open(std::nullopt, builtIn("builtin.download"));
    model->select(1);
    queue.runDue();
    // A blank strip five times as wide as high: a bar.
    model->setRegion(Rect(0.25, 0.4, 0.5, 40.0 / 300.0));
    model->commitRegion();
    queue.runDue();
    EXPECT_EQ(model->rule(), WatchRule::progressBar(0.99));
    EXPECT_EQ(model->proposal(), "Proposed for this region: bar reaches 99%");
    EXPECT_EQ(model->name(), "Download finished");

    // A proposal for a region that was redrawn meanwhile is dropped.
    holdScreenWork = true;
    recognizer.setDefaultText("45%");
    model->setRegion(Rect(0.1, 0.1, 0.2, 0.2));
    model->commitRegion();
    model->setRegion(Rect(0.1, 0.1, 0.3, 0.3));
    release();
    EXPECT_EQ(model->rule(), WatchRule::progressBar(0.99));

    // A template that does not adapt never changes the rule.
    holdScreenWork = false;
    model->apply(builtIn("builtin.build"));
    const WatchRule before = model->rule();
    model->commitRegion();
    queue.runDue();
    EXPECT_EQ(model->rule(), before);
    EXPECT_EQ(model->proposal(), "");
}

TEST_F(WatchEditorModelTest, ThePreviewWaitsForAPauseThenReadsTheRegionEveryCycle) {
    recognizer.setDefaultText("Build DONE\nsecond line");
    auto model = open();
    model->setKind(RuleKind::textAppears);
    model->setText("done");
    EXPECT_FALSE(model->isPreviewRunning()) << "no window chosen";
    model->select(2);
    queue.runDue();
    const int64_t afterStill = captures();

    queue.advance(0.3);
    EXPECT_EQ(captures(), afterStill);
    model->setText("DONE");  // a change at 0.3 s starts the wait again
    queue.advance(0.3);
    EXPECT_EQ(captures(), afterStill) << "nothing before 0.4 s of quiet";
    EXPECT_EQ(model->preview(), "");
    queue.advance(0.11);
    EXPECT_EQ(captures(), afterStill + 1);
    EXPECT_EQ(model->preview(), "Read: \u201CBuild DONE\u201D \u2014 matches now");
    EXPECT_TRUE(model->previewMatches());
    EXPECT_FALSE(model->previewProgress());
    queue.advance(1.5);
    EXPECT_EQ(captures(), afterStill + 2);

    // A pattern that does not compile leaves the row idle and captures nothing.
    model->setKind(RuleKind::textMatches);
    model->setText("(");
    queue.advance(5);
    EXPECT_EQ(model->preview(), "");
    EXPECT_EQ(captures(), afterStill + 2);

    // A failing capture says so every 1.5 s.
    model->setText("nope");
    capture.removePicture(2);
    queue.advance(0.4);
    EXPECT_EQ(model->preview(), "Couldn't capture that window");
    EXPECT_FALSE(model->previewMatches());
    const int64_t failing = captures();
    queue.advance(1.5);
    EXPECT_EQ(captures(), failing + 1);
    queue.advance(3);
    EXPECT_EQ(captures(), failing + 3);

    // Hiding the editor stops the preview.
    model->setVisible(false);
    queue.advance(10);
    EXPECT_EQ(captures(), failing + 3);
}

TEST_F(WatchEditorModelTest, ACancelledRunWritesNothingAndPixelRulesShowTheirStatus) {
    auto model = open();
    model->setKind(RuleKind::pixelsChange);
    model->select(1);
    queue.runDue();
    queue.advance(0.4);
    // The first cycle takes the baseline.
    EXPECT_EQ(model->preview(), "Read: watching \u2014 not yet");
    paint(1, 250);
    queue.advance(1.5);
    EXPECT_EQ(model->preview(), "Read: changed \u2014 matches now");

    // The region moves while a capture is on its way: that run's answer is not written.
    holdScreenWork = true;
    queue.advance(1.5);
    ASSERT_FALSE(held.empty());
    model->setRegion(Rect(0, 0, 0.5, 0.5));
    EXPECT_EQ(model->preview(), "") << "a new run starts cleared";
    release();
    EXPECT_EQ(model->preview(), "");
    holdScreenWork = false;
    queue.advance(0.4);
    EXPECT_EQ(model->preview(), "Read: watching \u2014 not yet") << "a new baseline";
}

}  // namespace

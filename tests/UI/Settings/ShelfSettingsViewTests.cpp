#include "Features/Settings/RecipeEditor.h"
#include "Features/Settings/ShelfSettingsView.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "tests/UI/Gallery/SettingsGallery.h"
#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Steps = std::vector<ShelfRecipeStep>;

struct ShelfBench : SettingsTestBench {
    std::vector<ShelfSettingsView::Pinned> pinned;  // what the stored bookmarks lead to
    std::vector<std::filesystem::path> removed;
    int added = 0;
    int shown = 0;
    int nextID = 0;
    std::unique_ptr<ShelfSettingsView> page;

    ShelfSettingsView& open() {
        ShelfSettingsView::Shelf shelf;
        shelf.destinations = [this] { return pinned; };
        shelf.addDestination = [this] { ++added; };
        shelf.removeDestination = [this](const std::filesystem::path& destination) { removed.push_back(destination); };
        shelf.showShelfFiles = [this] { ++shown; };
        shelf.newRecipeID = [this] { return "ID-" + std::to_string(++nextID); };
        page = std::make_unique<ShelfSettingsView>(settings, shelf);
        page->resize(560, 1400);
        page->show();
        return *page;
    }
    RecipeEditor& editor(int index) { return *page->recipeEditors().at(static_cast<std::size_t>(index)); }
    const ShelfRecipe& stored(int index) { return settings.shelfRecipes.value().at(static_cast<std::size_t>(index)); }
    // Types into the focused field as the keyboard would.
    static void type(QWidget* field, const QString& keys) {
        for (QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // Runs what the page queued and lets the deleted editors and rows go.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST(ShelfSettingsView, DefaultsShowWithoutWritingAnything) {
    ShelfBench bench;
    ShelfSettingsView& page = bench.open();
    EXPECT_EQ(page.cornerPicker()->currentText(), QStringLiteral("Bottom left"));
    EXPECT_EQ(page.triggerText()->text(), QStringLiteral("10 pt"));
    EXPECT_FALSE(page.handleRow()->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(page.expiryPicker()->currentText(), QStringLiteral("Never"));
    ASSERT_EQ(page.recipeEditors().size(), 2u);
    EXPECT_EQ(bench.editor(0).nameLabel()->text(), QStringLiteral("Web image"));
    EXPECT_EQ(bench.editor(0).summaryLabel()->text(),
              QStringLiteral("\u2264 1600 px \u2192 JPEG 80% \u2192 no metadata"));
    EXPECT_FALSE(bench.editor(0).isExpanded());
    EXPECT_TRUE(page.listedDestinations().empty());
    const QStringList texts = page.visibleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Show Shelf Files in the file manager")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("If your desktop uses a hot corner in the same place, pick another corner here.")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(bench.takeWrites().empty());
}

TEST(ShelfSettingsView, TheCornerRowsFollowTheCornerAndTheSliderStepsInWholePoints) {
    ShelfBench bench;
    bench.settings.shelfHotZoneSize.set(12.7);
    bench.settings.shelfPeekHandle.set(true);
    ShelfSettingsView& page = bench.open();
    EXPECT_EQ(page.triggerText()->text(), QStringLiteral("12 pt"));
    EXPECT_EQ(page.triggerSlider()->maximum() + 1, 21);  // 4 … 24 pt
    bench.takeWrites();

    Q_EMIT page.cornerPicker()->activated(0);  // Off
    EXPECT_TRUE(page.triggerRow()->isHidden());
    EXPECT_TRUE(page.handleRow()->isHidden());
    Q_EMIT page.cornerPicker()->activated(4);  // Top right: back, with what they had
    EXPECT_FALSE(page.triggerRow()->isHidden());
    EXPECT_EQ(page.triggerText()->text(), QStringLiteral("12 pt"));
    EXPECT_TRUE(page.handleRow()->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"ShelfHotCorner", "ShelfHotCorner"}));
    EXPECT_DOUBLE_EQ(bench.settings.shelfHotZoneSize.value(), 12.7) << "kept until the slider moves";

    for (const auto& [position, points, text] : {std::tuple{0, 4.0, "4 pt"}, {20, 24.0, "24 pt"}, {7, 11.0, "11 pt"}}) {
        page.triggerSlider()->setValue(position);
        EXPECT_DOUBLE_EQ(bench.settings.shelfHotZoneSize.value(), points);
        EXPECT_EQ(page.triggerText()->text(), QString::fromUtf8(text));
    }
}

TEST(ShelfSettingsView, DestinationsListThePinnedFoldersAndAGoneOneCanBeRemoved) {
    ShelfBench bench;
    ShelfSettingsView& page = bench.open();
    EXPECT_TRUE(page.listedDestinations().empty());
    page.addDestinationButton()->click();
    EXPECT_EQ(bench.added, 1);

    // The service pinned three folders; the third was deleted since.
    bench.pinned = {{"/home/ann/Projects"}, {"/media/disk/Photos"}, {"/home/ann/Old drafts", true}};
    bench.settings.shelfDestinations.set({{1}, {2}, {3}});
    ShelfBench::flush();
    EXPECT_EQ(page.listedDestinations(), bench.pinned);
    const QStringList texts = page.visibleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Projects")));
    EXPECT_TRUE(texts.contains(QStringLiteral("/media/disk")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Old drafts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Missing: /home/ann")));

    page.removeDestinationButton(2)->click();
    page.removeDestinationButton(1)->click();
    EXPECT_EQ(bench.removed, (std::vector<std::filesystem::path>{"/home/ann/Old drafts", "/media/disk/Photos"}));
    bench.pinned = {{"/home/ann/Projects"}};
    bench.settings.shelfDestinations.set({{1}});
    ShelfBench::flush();
    EXPECT_EQ(page.listedDestinations(), bench.pinned);

    page.showFilesButton()->click();
    EXPECT_EQ(bench.shown, 1);

    bench.editor(0).setExpanded(true);
    bench.editor(0).addStep(1);
    ShelfBench::flush();
    page.widget()->resize(page.viewport()->width(), page.widget()->sizeHint().height());
    page.resize(560, page.widget()->height());
    RenderSupport::save(page.widget()->grab().toImage(), "settings-shelf-whole");
}

// The page in the settings window, with a long folder name, a deep path and
// a pinned folder that is gone: nothing cut, nothing on top of anything.
TEST(ShelfSettingsView, GalleryWithAMissingFolderFitsTheSettingsWindow) {
    ShelfBench bench;
    bench.pinned = {{"/home/ann/Projects"},
                    {"/media/ann/External disk/Photographs from the long summer holidays"},
                    {"/home/ann/Documents/Writing/Drafts kept for later", true}};
    bench.settings.shelfDestinations.set({{1}, {2}, {3}});
    SettingsPages::registerPage(SettingsPage::shelf, [&bench] {
        ShelfSettingsView::Shelf shelf;
        shelf.destinations = [&bench] { return bench.pinned; };
        shelf.addDestination = [] {};
        shelf.removeDestination = [](const std::filesystem::path&) {};
        shelf.showShelfFiles = [] {};
        shelf.newRecipeID = [] { return std::string("ID"); };
        return new ShelfSettingsView(bench.settings, shelf);
    });
    const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::shelf, [] { ShelfBench::flush(); });
    SettingsPages::registerPage(SettingsPage::shelf, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}

TEST(ShelfSettingsView, ShowShelfFilesMakesTheShelfFolderAndShowsIt) {
    ShelfBench bench;
    FakeWorkspace workspace;
    SettingsPages::Context context = SettingsPages::context();
    context.workspace = &workspace;
    SettingsPages::setContext(std::move(context));
    const std::filesystem::path support = bench.folder / "support";
    ASSERT_EQ(::setenv("KORVID_SUPPORT_DIR", support.c_str(), 1), 0);
    std::unique_ptr<QWidget> view(SettingsPages::make(SettingsPage::shelf));
    auto* page = dynamic_cast<ShelfSettingsView*>(view.get());
    ASSERT_TRUE(page);
    page->showFilesButton()->click();
    ::unsetenv("KORVID_SUPPORT_DIR");
    EXPECT_TRUE(std::filesystem::is_directory(support / "Shelf"));
    EXPECT_EQ(workspace.revealedFiles, std::vector<std::filesystem::path>{support / "Shelf"});
}

TEST(RecipeEditor, ANewRecipeAndItsStepper) {
    ShelfBench bench;
    ShelfSettingsView& page = bench.open();
    page.newRecipeButton()->click();
    page.newRecipeButton()->click();
    ASSERT_EQ(page.recipeEditors().size(), 4u);
    EXPECT_EQ(bench.stored(2).id, "ID-1");
    EXPECT_EQ(bench.stored(3).id, "ID-2");
    EXPECT_EQ(bench.stored(3).name, "New Recipe");
    const auto stored = bench.defaults.object("ShelfRecipes");
    ASSERT_TRUE(stored && stored->dataValue());
    EXPECT_EQ(nlohmann::json::parse(stored->dataValue()->begin(), stored->dataValue()->end()).size(), 4u);

    RecipeEditor& recipe = bench.editor(3);
    EXPECT_FALSE(recipe.isExpanded());
    EXPECT_EQ(recipe.nameLabel()->text(), QStringLiteral("New Recipe"));
    EXPECT_EQ(recipe.summaryLabel()->text(), QStringLiteral("\u2264 1600 px"));
    recipe.header()->click();
    EXPECT_TRUE(recipe.isExpanded());
    ASSERT_EQ(recipe.stepCount(), 1);
    EXPECT_EQ(recipe.stepNumber(0)->text(), QStringLiteral("1."));
    EXPECT_EQ(recipe.sideStepper(0)->text(), QStringLiteral("Longest side 1600 px"));

    recipe.sideStepper(0)->stepUp();
    EXPECT_EQ(bench.stored(3).steps, Steps{ShelfRecipeStep::resize(1700)});
    EXPECT_EQ(recipe.summaryLabel()->text(), QStringLiteral("\u2264 1700 px"));
    bench.takeWrites();
    recipe.sideStepper(0)->setValue(8000);
    recipe.sideStepper(0)->stepUp();
    EXPECT_EQ(bench.stored(3).steps, Steps{ShelfRecipeStep::resize(8000)});
    recipe.sideStepper(0)->setValue(100);
    recipe.sideStepper(0)->stepDown();
    EXPECT_EQ(bench.stored(3).steps, Steps{ShelfRecipeStep::resize(100)});
    EXPECT_EQ(bench.takeWrites().size(), 2u) << "a step at either end writes nothing";
    EXPECT_EQ(&bench.editor(3), &recipe) << "edits keep the editor";
    EXPECT_TRUE(recipe.isExpanded());
}

TEST(RecipeEditor, ConvertStepsKeepTheirQualityAcrossFormats) {
    ShelfBench bench;
    bench.settings.shelfRecipes.set({{"r", "Mine", {ShelfRecipeStep::resize(1600)}}});
    bench.open();
    RecipeEditor& recipe = bench.editor(0);
    recipe.addStep(1);
    ASSERT_EQ(recipe.stepCount(), 2);
    EXPECT_EQ(recipe.formatPicker(1)->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(recipe.qualitySlider(1)->value(), 800);
    EXPECT_EQ(recipe.qualityText(1)->text(), QStringLiteral("80%"));
    EXPECT_EQ(recipe.summaryLabel()->text(), QStringLiteral("\u2264 1600 px \u2192 JPEG 80%"));

    recipe.qualitySlider(1)->setValue(737);
    EXPECT_EQ(bench.stored(0).steps[1], ShelfRecipeStep::convert("jpeg", 0.75));
    EXPECT_EQ(recipe.qualityText(1)->text(), QStringLiteral("75%"));
    EXPECT_EQ(recipe.qualitySlider(1)->value(), 750) << "the slider moves in steps of 0.05";

    Q_EMIT recipe.formatPicker(1)->activated(0);  // PNG: no slider, the quality stays stored
    EXPECT_EQ(bench.stored(0).steps[1], ShelfRecipeStep::convert("png", 0.75));
    EXPECT_TRUE(recipe.qualitySlider(1)->isHidden());
    EXPECT_TRUE(recipe.qualityText(1)->isHidden());
    EXPECT_EQ(recipe.summaryLabel()->text(), QStringLiteral("\u2264 1600 px \u2192 PNG 75%"));
    Q_EMIT recipe.formatPicker(1)->activated(2);  // HEIC: shown again
    EXPECT_FALSE(recipe.qualitySlider(1)->isHidden());
    EXPECT_EQ(recipe.qualityText(1)->text(), QStringLiteral("75%"));

    // Without a stored quality the slider shows 0.8 and nothing is stored until it moves;
    // a format that is not offered shows no choice and no slider.
    bench.settings.shelfRecipes.set(
        {{"r", "Mine", {ShelfRecipeStep::convert("jpeg", std::nullopt), ShelfRecipeStep::convert("webp", 0.5)}}});
    EXPECT_EQ(recipe.qualitySlider(0)->value(), 800);
    EXPECT_EQ(recipe.qualityText(0)->text(), QStringLiteral("80%"));
    EXPECT_EQ(recipe.formatPicker(1)->currentIndex(), -1);
    EXPECT_TRUE(recipe.qualitySlider(1)->isHidden());
    bench.takeWrites();
    bench.flush();
    EXPECT_TRUE(bench.takeWrites().empty());
    EXPECT_EQ(bench.stored(0).steps[0], ShelfRecipeStep::convert("jpeg", std::nullopt));
}

TEST(RecipeEditor, StepsMoveUpAndGo) {
    ShelfBench bench;
    bench.open();
    RecipeEditor& recipe = bench.editor(0);  // resize, convert, no metadata
    recipe.setExpanded(true);
    EXPECT_FALSE(recipe.moveUpButton(0)->isEnabled());
    recipe.moveUpButton(2)->click();
    ShelfBench::flush();
    EXPECT_EQ(bench.stored(0).steps, (Steps{ShelfRecipeStep::resize(1600), ShelfRecipeStep::stripMetadata(),
                                            ShelfRecipeStep::convert("jpeg", 0.8)}));
    EXPECT_EQ(recipe.stepNumber(2)->text(), QStringLiteral("3."));
    EXPECT_TRUE(recipe.formatPicker(2));
    EXPECT_EQ(recipe.summaryLabel()->text(), QStringLiteral("\u2264 1600 px \u2192 no metadata \u2192 JPEG 80%"));

    for (int left = 3; left > 0; --left) {
        recipe.removeButton(0)->click();
        ShelfBench::flush();
        EXPECT_EQ(recipe.stepCount(), left - 1);
    }
    EXPECT_TRUE(bench.stored(0).steps.empty());
    EXPECT_EQ(recipe.summaryLabel()->text(), QString());
    EXPECT_FALSE(recipe.nameField()->isHidden());
    EXPECT_FALSE(recipe.addStepButton()->isHidden());
    EXPECT_EQ(bench.stored(1), ShelfRecipe::defaults()[1]) << "the other recipe is untouched";
}

TEST(RecipeEditor, TheNameIsStoredWithEveryKeystrokeAndTheFieldKeepsTheFocus) {
    ShelfBench bench;
    ShelfSettingsView& page = bench.open();
    RecipeEditor& recipe = bench.editor(1);
    recipe.setExpanded(true);
    page.activateWindow();
    recipe.nameField()->setFocus();
    ShelfBench::flush();
    ASSERT_TRUE(recipe.nameField()->hasFocus());
    recipe.nameField()->selectAll();
    ShelfBench::type(recipe.nameField(), QStringLiteral(" Tiny "));
    EXPECT_EQ(bench.stored(1).name, " Tiny ") << "not trimmed";
    EXPECT_EQ(recipe.nameLabel()->text(), QStringLiteral(" Tiny "));
    EXPECT_EQ(bench.takeWrites().size(), 6u);
    EXPECT_EQ(&bench.editor(1), &recipe);
    EXPECT_TRUE(recipe.nameField()->hasFocus());

    recipe.nameField()->selectAll();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(recipe.nameField(), &backspace);
    EXPECT_EQ(bench.stored(1).name, "");
}

TEST(RecipeEditor, DeletingRemovesOnlyThatRecipeForGood) {
    ShelfBench bench;
    ShelfSettingsView& page = bench.open();
    RecipeEditor* first = &bench.editor(0);
    first->deleteButton()->click();
    ShelfBench::flush();
    ASSERT_EQ(page.recipeEditors().size(), 1u);
    EXPECT_EQ(bench.editor(0).recipeID(), "builtin.share");
    EXPECT_EQ(bench.settings.shelfRecipes.value(), std::vector<ShelfRecipe>{ShelfRecipe::defaults()[1]});

    // An editor whose recipe is gone changes nothing.
    RecipeEditor stray(ShelfRecipe::defaults()[0], bench.settings);
    bench.takeWrites();
    stray.addStep(2);
    stray.nameField()->setText(QStringLiteral("x"));
    Q_EMIT stray.nameField()->textEdited(QStringLiteral("x"));
    EXPECT_TRUE(bench.takeWrites().empty());

    bench.editor(0).deleteButton()->click();
    ShelfBench::flush();
    EXPECT_TRUE(page.recipeEditors().empty());
    SettingsStore restarted(bench.defaults, bench.folder);
    EXPECT_TRUE(restarted.shelfRecipes.value().empty()) << "an empty list stays empty";
}

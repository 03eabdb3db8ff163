// The watch section's views over a watch service with Fakes: the list's rows
// and states, the editor window, the gallery, the rule form, and the region
// picker's selection overlay driven by QTest. Pictures for a look go to
// <temp>/watch-png/.

#include "Features/Watch/RegionPicker.h"
#include "Features/Watch/WatchEditorView.h"
#include "Features/Watch/WatchEditorWindowController.h"
#include "Features/Watch/WatchGalleryView.h"
#include "Features/Watch/WatchListView.h"
#include "Features/Watch/WatchProgressBar.h"
#include "Features/Watch/WatchRuleForm.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Watch/WatchEditorModel.h"
#include "Services/Watch/WatchTemplateText.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace WatchViewsTests {

namespace {

using RunState = WatchService::RunState;
using Status = WatchService::Status;

const QColor kGreen(52, 199, 89);

QImage look(QWidget& widget, QSize size, const QString& name, const QColor& background = Qt::black) {
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
    const QImage image = RenderSupport::render(widget, background, 2);
    const QString folder = QDir::temp().filePath("watch-png");
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
    return image;
}

const WatchTemplate& builtIn(const std::string& id) {
    for (const WatchTemplate& t : WatchTemplate::builtIns())
        if (t.id == id) return t;
    throw std::runtime_error("no template " + id);
}

class WatchViewsTest : public ::testing::Test, protected WatchTestBench {
protected:
    WatchViewsTest() {
        showWindow(1, "make");
        showWindow(2, "Watch Fixture - 3 items", "fixture");
    }

    void settle() {
        queue.runDue();
        QApplication::processEvents();
    }

    // A status for a watch, as the loop would publish it.
    void setStatus(const UUID& id, Status status) {
        auto map = service->statuses().value();
        map[id] = std::move(status);
        statusesForTest(map);
    }
    void statusesForTest(const std::map<UUID, Status>& map) {
        // The statuses come from the loop; the test sets them through the published property.
        const_cast<Published<std::map<UUID, Status>>&>(service->statuses()).set(map);
    }

    std::unique_ptr<WatchEditorView> editor(std::optional<RegionWatch> existing = std::nullopt,
                                            std::optional<WatchTemplate> watchTemplate = std::nullopt) {
        auto model =
            std::make_unique<WatchEditorModel>(WatchEditorModel::Backends{*service, queue, [this] { ++closes; }},
                                               std::move(existing), std::move(watchTemplate));
        return std::make_unique<WatchEditorView>(std::move(model), workspace);
    }

    ScopedShared<MainQueue> sharedQueue{queue};
    int closes = 0;
};

TEST_F(WatchViewsTest, RowSymbolAndDetailFollowTheStatus) {
    RegionWatch watch = watchOf(1, WatchRule::progressBar(0.99));
    watch.appName = "Finder";
    const struct {
        bool enabled;
        std::optional<Status> status;
        std::string symbol;
    } cases[] = {
        {false, Status{RunState::watching, "", {}, true, ""}, "pause.circle"},
        {true, std::nullopt, "eye"},
        {true, Status{RunState::watching, "", {}, true, ""}, "checkmark.circle.fill"},
        {true, Status{RunState::watching, "", {}, false, ""}, "eye"},
        {true, Status{RunState::hidden, "", {}, false, ""}, "eye.slash"},
        {true, Status{RunState::missing, "", {}, false, ""}, "questionmark.app"},
        {true, Status{RunState::paused, "", {}, false, ""}, "moon.zzz"},
        {true, Status{RunState::noPermission, "", {}, false, ""}, "lock.fill"},
    };
    for (const auto& c : cases) {
        watch.enabled = c.enabled;
        EXPECT_EQ(WatchListView::symbol(watch, c.status), c.symbol);
        EXPECT_TRUE(SymbolTable::contains(c.symbol)) << c.symbol;
    }
    EXPECT_EQ(WatchListView::detail(watch, std::nullopt), "Finder \u00B7 bar reaches 99%");
    EXPECT_EQ(WatchListView::detail(watch, Status{RunState::noPermission, "", {}, false, ""}),
              "Needs Screen Recording permission (Settings \u203A Permissions)");
    for (const char* symbol : {"arrow.clockwise", "pause.fill", "play.fill", "slider.horizontal.3", "trash",
                               "rectangle.dashed.badge.record", "wand.and.stars", "eye.fill"})
        EXPECT_TRUE(SymbolTable::contains(symbol)) << symbol;
    for (const WatchTemplate& t : WatchTemplate::builtIns()) EXPECT_TRUE(SymbolTable::contains(t.symbol)) << t.symbol;
}

TEST_F(WatchViewsTest, TheListShowsEveryStateAndItsButtonsAct) {
    RegionWatch matched = watchOf(1, WatchRule::progressBar(0.99), "Export");
    matched.appName = "Finder";
    RegionWatch locked = watchOf(2, WatchRule::textAppears("done"), "Build");
    RegionWatch paused = watchOf(1, WatchRule::pixelsChange(0.06), "Paused one");
    paused.enabled = false;
    for (const auto& w : {matched, locked, paused}) service->add(w);
    setStatus(matched.id, {RunState::watching, "50%", 0.5, true, ""});
    setStatus(locked.id, {RunState::noPermission, "No permission", {}, false, ""});
    setStatus(paused.id, {RunState::watching, "changed", {}, true, ""});

    std::vector<std::optional<RegionWatch>> opened;
    WatchListView full(*service, false, [&](const std::optional<RegionWatch>& w) { opened.push_back(w); });
    const QImage picture = look(full, {620, 200}, "list-full");
    settle();
    ASSERT_EQ(full.rows().size(), 3u);
    EXPECT_FALSE(full.emptyState()->isVisibleTo(&full));
    ASSERT_TRUE(full.header() && full.header()->isVisibleTo(&full));

    WatchRow* first = full.rows()[0];
    EXPECT_EQ(first->symbol()->name(), "checkmark.circle.fill");
    EXPECT_EQ(first->symbol()->color(), kGreen);
    EXPECT_EQ(first->detailLabel()->toolTip(), "Finder \u00B7 bar reaches 99%");
    EXPECT_TRUE(first->progressBar()->isVisibleTo(first));
    EXPECT_DOUBLE_EQ(first->progressBar()->value(), 0.5);
    EXPECT_EQ(first->progressBar()->tint(), kGreen);
    EXPECT_EQ(first->statusLabel()->text(), "50%");
    auto buttons = first->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->label(), "Watch again");
    EXPECT_EQ(buttons[1]->systemImage(), "pause.fill");

    WatchRow* second = full.rows()[1];
    EXPECT_EQ(second->symbol()->name(), "lock.fill");
    EXPECT_EQ(second->symbol()->color(), DesignTokens::Palette::accent);
    EXPECT_EQ(second->detailLabel()->toolTip(), "Needs Screen Recording permission (Settings \u203A Permissions)");
    EXPECT_FALSE(second->progressBar()->isVisibleTo(second));
    EXPECT_EQ(second->buttons().size(), 3u) << "no Watch again";

    WatchRow* third = full.rows()[2];
    EXPECT_EQ(third->symbol()->name(), "pause.circle");
    EXPECT_EQ(third->symbol()->color(), kGreen) << "a matched status is still shown green";
    EXPECT_EQ(third->buttons()[1]->label(), "Resume");
    EXPECT_EQ(third->buttons()[1]->systemImage(), "play.fill");

    // The buttons act on their own watch.
    third->buttons()[1]->click();
    settle();
    EXPECT_TRUE(service->watches().value()[2].enabled);
    EXPECT_EQ(full.rows()[2]->symbol()->name(), "eye");
    first->buttons()[0]->click();
    settle();
    EXPECT_FALSE(statusOf(matched.id)->matched);
    EXPECT_EQ(full.rows()[0]->buttons().size(), 3u);
    full.rows()[1]->buttons()[1]->click();  // Edit…
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->id, locked.id);
    full.newButton()->click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(opened[1]);
    full.rows()[1]->buttons()[2]->click();  // Delete
    settle();
    ASSERT_EQ(full.rows().size(), 2u);
    EXPECT_EQ(service->watches().value().size(), 2u);
    (void)picture;
}

TEST_F(WatchViewsTest, CompactListsTwoRowsAndEmptyListsShowThePlaceholder) {
    WatchListView emptyFull(*service, false);
    WatchListView emptyCompact(*service, true);
    look(emptyFull, {620, 160}, "list-empty-full");
    look(emptyCompact, {420, 80}, "list-empty-compact");
    for (WatchListView* view : {&emptyFull, &emptyCompact}) {
        EXPECT_TRUE(view->emptyState()->isVisibleTo(view));
        EXPECT_EQ(view->emptyState()->title(), "Nothing watched");
        EXPECT_EQ(view->emptyState()->message(), "Pick a region of a window and a rule; frames never leave memory");
    }
    ASSERT_TRUE(emptyFull.newButton());
    EXPECT_EQ(emptyFull.newButton()->text(), "New Watch\u2026");
    EXPECT_FALSE(emptyCompact.header());
    EXPECT_FALSE(emptyCompact.newButton());

    for (int i = 0; i < 3; ++i) service->add(watchOf(1, WatchRule::textChanges(), "Watch " + std::to_string(i)));
    settle();
    look(emptyCompact, {420, 80}, "list-compact");
    ASSERT_EQ(emptyCompact.rows().size(), 2u);
    EXPECT_EQ(emptyCompact.rows()[1]->nameLabel()->text(), "Watch 1");
    EXPECT_TRUE(emptyCompact.rows()[0]->buttons().empty());
    EXPECT_FALSE(emptyCompact.emptyState()->isVisibleTo(&emptyCompact));
    EXPECT_EQ(emptyFull.rows().size(), 3u);
}

TEST_F(WatchViewsTest, TheEditorWindowIsReusedAndDismissesTheIsland) {
    int dismissed = 0;
    IslandCommands::shared().dismiss = [&] { ++dismissed; };
    WatchEditorWindowController controller(*service, workspace);
    controller.show(std::nullopt, std::nullopt);
    settle();
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(window->windowTitle(), "New Watch");
    EXPECT_EQ(window->minimumSize(), QSize(760, 560));
    EXPECT_EQ(window->size(), QSize(880, 700));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(controller.view()->currentScreen(), controller.view()->gallery());
    look(*window, window->size(), "editor-gallery", Qt::white);

    // Moved and resized, then opened again on a watch: same window, same frame, a fresh editor.
    window->resize(900, 640);
    QPointer<WatchEditorView> first = controller.view();
    RegionWatch watch = watchOf(2, WatchRule::textAppears("done"));
    service->add(watch);
    controller.show(watch, std::nullopt);
    settle();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->size(), QSize(900, 640));
    EXPECT_EQ(window->windowTitle(), "Edit Watch");
    EXPECT_NE(controller.view(), first.data());
    EXPECT_EQ(controller.view()->currentScreen(), controller.view()->editorScreen());
    // Closing hides; the model stops its preview.
    controller.close();
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller.view()->model().isVisible());
    IslandCommands::shared().dismiss = nullptr;
}

TEST_F(WatchViewsTest, ThePermissionScreenAsksAgain) {
    allowed = false;
    make();
    auto view = editor();
    look(*view, {880, 700}, "editor-permission", Qt::white);
    EXPECT_EQ(view->currentScreen(), view->permissionScreen());
    EXPECT_TRUE(view->permissionScreen()->explanation()->text().contains("on this computer"));
    allowed = true;
    view->permissionScreen()->grantButton()->click();
    settle();
    EXPECT_EQ(view->currentScreen(), view->gallery());
    view->permissionScreen()->cancelButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(WatchViewsTest, TheGalleryListsBuiltInsThenYoursThenScratch) {
    WatchTemplate mine = builtIn("builtin.build").duplicate("5A0E1F4C-0000-4000-8000-000000000001", "Nightly");
    service->saveTemplate(mine);
    auto view = editor();
    look(*view, {880, 700}, "editor-gallery-yours", Qt::white);
    auto cards = view->gallery()->cards();
    ASSERT_EQ(cards.size(), 10u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(cards[i]->text().toStdString(), WatchTemplateText::name(WatchTemplate::builtIns()[i]));
        EXPECT_FALSE(cards[i]->isMine());
        EXPECT_EQ(cards[i]->menuItems(), QStringList{"Duplicate"});
    }
    EXPECT_EQ(cards[8]->text(), "Nightly");
    EXPECT_TRUE(cards[8]->isMine());
    EXPECT_EQ(cards[8]->menuItems(), (QStringList{"Duplicate", "Rename…", "Delete"}));
    EXPECT_EQ(cards[9]->text(), "Start from scratch");
    EXPECT_EQ(cards[9]->detail(), "Choose the rule yourself");
    EXPECT_GE(view->gallery()->columns(), 3);

    cards[0]->runMenuItem("Duplicate");
    settle();
    cards = view->gallery()->cards();
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_EQ(cards[9]->text(), "Download finished copy");

    // Renaming: the sheet's Rename is disabled while the name is blank.
    cards[9]->runMenuItem("Rename…");
    settle();
    WatchRenameSheet* sheet = view->gallery()->renameSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), "Download finished copy");
    sheet->field()->selectAll();
    QTest::keyClicks(sheet->field(), "  ");
    settle();
    EXPECT_FALSE(sheet->renameButton()->isEnabled());
    QTest::keyClicks(sheet->field(), "Downloads ");
    settle();
    EXPECT_TRUE(sheet->renameButton()->isEnabled());
    sheet->renameButton()->click();
    settle();
    EXPECT_FALSE(view->gallery()->renameSheet());
    EXPECT_EQ(view->gallery()->cards()[9]->text(), "Downloads");

    // A click on a card applies it and opens the editor.
    view->gallery()->cards()[2]->click();
    settle();
    EXPECT_EQ(view->currentScreen(), view->editorScreen());
    EXPECT_EQ(view->model().currentTemplate()->id, WatchTemplate::builtIns()[2].id);
}

TEST_F(WatchViewsTest, TheRuleFormShowsTheKindsControlsAndItsButtons) {
    auto view = editor(std::nullopt, builtIn("builtin.download"));
    view->resize(880, 700);
    view->show();
    settle();
    view->model().select(2);
    settle();
    WatchRuleForm* form = view->ruleForm();
    look(*view, {880, 700}, "editor-download", Qt::white);
    EXPECT_EQ(form->kindPicker()->currentText(), "Progress bar fills");
    EXPECT_TRUE(form->shows(form->percentStepper()));
    EXPECT_EQ(form->percentStepper()->text(), "at least 99%");
    EXPECT_TRUE(form->shows(form->proposalLabel()));
    EXPECT_EQ(form->proposalLabel()->text(), "Drag over the region and Korvid proposes a rule for what it shows.");
    EXPECT_EQ(form->templateButton()->text(), "Save as Template");
    EXPECT_TRUE(form->templatesButton()->isVisibleTo(form));
    EXPECT_EQ(form->saveButton()->text(), "Start Watching");
    EXPECT_TRUE(form->saveButton()->isEnabled());

    // Steppers stop at the ends of their ranges.
    const struct {
        WatchEditorModel::RuleKind kind;
        QSpinBox* box;
        int low;
        int high;
        QString lowText;
        QString highText;
    } steppers[] = {
        {WatchEditorModel::RuleKind::stopsChanging, form->secondsStepper(), 3, 600, "for 3 seconds", "for 600 seconds"},
        {WatchEditorModel::RuleKind::progressBar, form->percentStepper(), 5, 100, "at least 5%", "at least 100%"}};
    for (const auto& c : steppers) {
        view->model().setKind(c.kind);
        c.box->stepBy(-1000);
        EXPECT_EQ(c.box->value(), c.low);
        EXPECT_EQ(c.box->text(), c.lowText);
        c.box->stepBy(1000);
        EXPECT_EQ(c.box->value(), c.high);
        EXPECT_EQ(c.box->text(), c.highText);
    }
    EXPECT_EQ(view->model().rule(), WatchRule::progressBar(1.0));
    form->followUpPicker()->setCurrentIndex(3);
    settle();
    EXPECT_TRUE(form->shows(form->minutesStepper()));
    form->minutesStepper()->stepBy(-1000);
    EXPECT_EQ(form->minutesStepper()->value(), 1);
    EXPECT_EQ(form->minutesStepper()->text(), "for 1 minute");
    form->minutesStepper()->stepBy(1000);
    EXPECT_EQ(form->minutesStepper()->value(), 240);
    EXPECT_EQ(form->minutesStepper()->text(), "for 240 minutes");
    EXPECT_EQ(view->model().followUp(), WatchFollowUp::startTimer(240 * 60));
    view->model().setFollowUpMinutes(1);
    settle();
    EXPECT_EQ(form->minutesStepper()->text(), "for 1 minute") << "the words follow a value the model sets";

    form->followUpPicker()->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(form->shows(form->fileLabel()));
    EXPECT_EQ(form->fileLabel()->text(), "No file chosen");

    // An invalid pattern disables saving; a user template turns the button into "Update Template".
    form->kindPicker()->setCurrentIndex(1);
    form->textField()->clear();
    QTest::keyClicks(form->textField(), "(");
    settle();
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->templateButton()->isEnabled());
    QTest::keyClicks(form->textField(), "done)");
    settle();
    EXPECT_TRUE(form->saveButton()->isEnabled());
    form->templateButton()->click();
    settle();
    EXPECT_EQ(form->templateButton()->text(), "Update Template");
    EXPECT_EQ(form->noticeLabel()->text(), "Saved as a template");
    look(*view, {880, 700}, "editor-saved-template", Qt::white);

    // Editing a watch: no "Templates", "Save".
    RegionWatch watch = watchOf(2, WatchRule::number(WatchComparison::equal, 7));
    service->add(watch);
    auto edit = editor(watch);
    edit->resize(880, 700);
    edit->show();
    settle();
    look(*edit, {880, 700}, "editor-edit", Qt::white);
    EXPECT_FALSE(edit->ruleForm()->templatesButton()->isVisibleTo(edit->ruleForm()));
    EXPECT_EQ(edit->ruleForm()->saveButton()->text(), "Save");
    EXPECT_EQ(edit->ruleForm()->kindPicker()->currentText(), "Number reaches at least");
    EXPECT_EQ(edit->ruleForm()->valueField()->text(), "7");
}

TEST_F(WatchViewsTest, TheValueFieldReadsTheUsersLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto view = editor();
    view->model().startFromScratch();
    view->model().setKind(WatchEditorModel::RuleKind::numberAtMost);
    look(*view, {880, 700}, "editor-number-de", Qt::white);
    QLineEdit* value = view->ruleForm()->valueField();
    EXPECT_TRUE(view->ruleForm()->shows(value));
    value->setFocus();
    value->selectAll();
    QTest::keyClicks(value, "12,5");
    settle();
    EXPECT_EQ(view->model().number(), 12.5);
    EXPECT_EQ(view->model().rule(), WatchRule::number(WatchComparison::atMost, 12.5));
    value->clearFocus();
    view->model().setNumber(1234.5);
    EXPECT_EQ(value->text(), "1234,5");
    QLocale::setDefault(before);
}

class SelectionOverlayTest : public ::testing::Test {
protected:
    SelectionOverlayTest()
        : overlay([this] { return region; }, [this](const Rect& r) { region = r; }, [this] { ++commits; }) {
        overlay.resize(200, 100);
        overlay.show();
        QApplication::processEvents();
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&overlay, Qt::LeftButton, Qt::NoModifier, from);
        // Through a point halfway, as a hand would.
        QTest::mouseMove(&overlay, (from + to) / 2);
        QTest::mouseMove(&overlay, to);
        QTest::mouseRelease(&overlay, Qt::LeftButton, Qt::NoModifier, to);
    }

    Rect region = WatchEditorModel::initialRegion();
    int commits = 0;
    SelectionOverlay overlay;
};

TEST_F(SelectionOverlayTest, DragsDrawClampedRegionsAndAlwaysCommit) {
    drag({20, 20}, {24, 24});
    EXPECT_EQ(region, WatchEditorModel::initialRegion()) << "4 points is too small";
    EXPECT_EQ(commits, 1);

    drag({50, 20}, {150, 60});
    EXPECT_EQ(region, Rect(0.25, 0.2, 0.5, 0.4));
    const Rect forward = region;
    drag({150, 60}, {50, 20});
    EXPECT_EQ(region, forward) << "a reverse drag gives the same region";
    EXPECT_EQ(commits, 3);

    drag({100, 50}, {400, 300});
    EXPECT_EQ(region, Rect(0.5, 0.5, 0.5, 0.5));
    drag({100, 50}, {-80, -40});
    EXPECT_EQ(region, Rect(0, 0, 0.5, 0.5));

    // A click is no drag.
    QTest::mouseClick(&overlay, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(commits, 5);
}

TEST_F(SelectionOverlayTest, ShadesOutsideAndDrawsTheBorderInside) {
    region = Rect(0.25, 0.2, 0.5, 0.6);  // 50,20 – 150,80
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 220, 240));
    {
        QPainter painter(&picture);
        overlay.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QDir().mkpath(QDir::temp().filePath("watch-png"));
    picture.save(QDir::temp().filePath("watch-png/overlay.png"));
    const QColor outside = picture.pixelColor(10, 10);
    EXPECT_NEAR(outside.red(), 200 * 0.55, 2);
    EXPECT_NEAR(outside.blue(), 240 * 0.55, 2);
    EXPECT_EQ(picture.pixelColor(100, 50), QColor(200, 220, 240)) << "inside is unchanged";
    EXPECT_EQ(picture.pixelColor(51, 50), SelectionOverlay::borderColor) << "the border lies inside the edge";
    EXPECT_EQ(picture.pixelColor(100, 21), SelectionOverlay::borderColor);
    EXPECT_NE(picture.pixelColor(48, 50), SelectionOverlay::borderColor);
}

TEST_F(WatchViewsTest, TheWindowListShowsTheIconsOfApplicationsTheWorkspaceKnows) {
    const QString iconFile =
        QDir::temp().filePath(QStringLiteral("watch-icon-%1.png").arg(QCoreApplication::applicationPid()));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(kGreen);
    ASSERT_TRUE(picture.save(iconFile));
    DesktopEntry terminal;
    terminal.id = "term";
    terminal.name = "Terminal";
    terminal.icon = iconFile.toStdString();
    workspace.install(terminal);

    auto view = editor(std::nullopt, builtIn("builtin.changed"));
    view->resize(880, 700);
    view->show();
    settle();
    QListWidget* list = view->windowList()->list();
    const auto iconOf = [&](std::uint32_t window) {
        QWidget* row = list->itemWidget(list->item(view->windowList()->rowOf(window)));
        return row ? row->findChild<QLabel*>(QStringLiteral("applicationIcon")) : nullptr;
    };
    ASSERT_GE(view->windowList()->rowOf(1), 0);
    ASSERT_GE(view->windowList()->rowOf(2), 0);
    EXPECT_TRUE(iconOf(1)) << "the terminal's entry names an icon";
    EXPECT_FALSE(iconOf(2)) << "no entry, no icon";
    QFile::remove(iconFile);
}

TEST_F(WatchViewsTest, TheCanvasFitsTheStillAndRescalesOnResize) {
    auto view = editor(std::nullopt, builtIn("builtin.changed"));
    view->resize(880, 700);
    view->show();
    settle();
    RegionCanvas* canvas = view->regionPicker()->canvas();
    EXPECT_EQ(canvas->placeholder(), "Choose a window on the left");
    holdScreenWork = true;
    view->windowList()->list()->setCurrentRow(view->windowList()->rowOf(1));
    settle();
    EXPECT_EQ(canvas->placeholder(), "Capturing…");
    holdScreenWork = false;
    release();
    settle();
    look(*view, {880, 700}, "editor-still", Qt::white);
    // A 400 × 300 still in the canvas: fitted by the tighter side, centred.
    const QRectF still = canvas->stillRect();
    const double scale = std::min(canvas->width() / 400.0, canvas->height() / 300.0);
    EXPECT_NEAR(still.width(), 400 * scale, 0.01);
    EXPECT_NEAR(still.center().x(), canvas->width() / 2.0, 0.01);
    EXPECT_NEAR(still.center().y(), canvas->height() / 2.0, 0.01);
    const QRectF before = canvas->overlay()->selection();
    EXPECT_NEAR(before.width(), canvas->overlay()->width() * 0.5, 0.01);

    view->resize(1100, 800);
    settle();
    EXPECT_EQ(view->model().region(), WatchEditorModel::initialRegion());
    EXPECT_GT(canvas->overlay()->selection().width(), before.width());
    EXPECT_NEAR(canvas->overlay()->selection().width(), canvas->overlay()->width() * 0.5, 0.01);
}

// The section as the island shows it, at every size: no watches, and a list of
// watches in every state with long names.
TEST_F(WatchViewsTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    WatchEditorWindowController editorWindow(*service, workspace);
    WatchSectionViews::registerViews(registry, *service, editorWindow);
    SectionGallery gallery({registry, center, queue, settings, [this] { settle(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("watch", name); };
    shoot("watch-empty");

    RegionWatch exported = watchOf(1, WatchRule::progressBar(0.99), "Export of the four-hour documentary in 4K");
    exported.appName = "Video Editor With A Long Name";
    RegionWatch build = watchOf(2, WatchRule::textAppears("BUILD SUCCESSFUL"), "Nightly build of the whole project");
    RegionWatch download = watchOf(1, WatchRule::progressBar(1.0), "Download");
    RegionWatch paused = watchOf(2, WatchRule::pixelsChange(0.06), "Chat window");
    paused.enabled = false;
    RegionWatch hidden = watchOf(1, WatchRule::textAppears("done"), "Render");
    for (const auto& w : {exported, build, download, paused, hidden}) service->add(w);
    setStatus(exported.id, {RunState::watching, "62%", 0.62, false, ""});
    setStatus(build.id, {RunState::noPermission, "No permission", {}, false, ""});
    setStatus(download.id, {RunState::watching, "100%", 1.0, true, ""});
    setStatus(hidden.id, {RunState::hidden, "Hidden", {}, false, ""});
    settle();
    shoot("watch-list");

    // The expanded island shows whole rows only: one that does not fit hides.
    for (const SectionGallery::IslandSize& size : SectionGallery::sizes())
        for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::inside}) {
            gallery.show("watch", IslandPresentation::expanded, size, placement);
            auto* list = qobject_cast<WatchListView*>(gallery.sectionBody());
            if (!list) list = gallery.sectionBody()->findChild<WatchListView*>();
            ASSERT_TRUE(list);
            const QRect body = ViewFit::inWindow(*gallery.sectionBody(), gallery.window());
            ASSERT_FALSE(list->rows().empty());
            EXPECT_TRUE(list->rows().front()->isVisible()) << size.name;
            for (WatchRow* row : list->rows())
                if (row->isVisible()) {
                    EXPECT_TRUE(body.contains(ViewFit::inWindow(*row, gallery.window())))
                        << size.name
                        << (placement == SectionButtonPlacement::inside ? " tabs inside" : " buttons beside");
                }
        }
}

}  // namespace

}  // namespace WatchViewsTests

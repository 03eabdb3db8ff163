// The satellite section buttons over a view model, and the island's Qt host
// that puts them into the window's overlay, offscreen on the virtual queue.

#include "Island/SatelliteButtonsView.h"

#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandTrimLayer.h"
#include "Island/IslandWindowHost.h"
#include "Island/PassthroughOverlay.h"
#include "Island/QtIslandHost.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "IslandCore/Island/SatelliteLayout.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/IslandSpace.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include "tests/UI/MenuSupport.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

SatelliteButton satellite(const std::string& id, const std::string& symbol, int64_t index, Point center) {
    return {{id, id, symbol}, SatelliteSide::under, index, center};
}

QPointF centre(const QWidget& widget) { return QRectF(widget.geometry()).center(); }

class SatelliteButtonsViewTest : public ::testing::Test {
protected:
    SatelliteButtonsViewTest() {
        actions.select = [this](const std::string& id) { selected.push_back(id); };
        actions.dragMoved = [this](const std::string& id, Point at) { moves.emplace_back(id, at); };
        actions.dropped = [this](const std::string& id, Point at) { drops.emplace_back(id, at); };
        view = std::make_unique<SatelliteButtonsView>(model, actions, queue);
        view->resize(724, 363);
        view->show();
        model.satelliteSize.set(24);
        model.satellites.set({satellite("home", "house.fill", 0, {300, 250}),
                              satellite("timer", "timer", 1, {330, 250}), satellite("ai", "sparkles", 2, {360, 250})});
        model.section.set("timer");
        model.badges.set({{"timer", 120}, {"ai", 3}});
    }

    void show() {
        model.satellitesShown.set(true);
        queue.advance(1);
    }

    // Sends a mouse event to the button at a point given in the overlay's coordinates.
    void mouse(QEvent::Type type, const std::string& id, QPointF inOverlay, Qt::MouseButtons buttons) {
        SatelliteButtonView* button = view->button(id);
        const QPointF local = inOverlay - QPointF(button->pos());
        QMouseEvent event(type, local, inOverlay, inOverlay, Qt::LeftButton, buttons, {});
        QApplication::sendEvent(button, &event);
    }

    VirtualMainQueue queue;
    IslandViewModel model;
    SatelliteActions actions;
    std::unique_ptr<SatelliteButtonsView> view;
    std::vector<std::string> selected;
    std::vector<std::pair<std::string, Point>> moves;
    std::vector<std::pair<std::string, Point>> drops;
};

TEST_F(SatelliteButtonsViewTest, ButtonsSitOnTheirCentresTheSelectedOneLit) {
    show();
    for (const SatelliteButton& s : model.satellites.value()) {
        SCOPED_TRACE(s.id());
        SatelliteButtonView* button = view->button(s.id());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(centre(*button), QPointF(s.center.x, s.center.y));
        EXPECT_EQ(button->isSelected(), s.id() == "timer");
    }
    EXPECT_EQ(view->button("timer")->badge(), 120);
    EXPECT_EQ(view->button("timer")->accessibleName(), QStringLiteral("timer, 120"));
    EXPECT_EQ(view->button("home")->accessibleName(), QStringLiteral("home"));
    EXPECT_EQ(view->button("home")->toolTip(), QStringLiteral("home — drag to move"));

    const QImage image = RenderSupport::render(*view, Qt::black);
    // The selected disc is the accent colour; the others are black.
    const QColor lit = image.pixelColor(330, 250 + 9);
    EXPECT_NEAR(lit.redF(), DesignTokens::Palette::accent.redF(), 0.05);
    EXPECT_NEAR(lit.greenF(), DesignTokens::Palette::accent.greenF(), 0.05);
    EXPECT_LT(image.pixelColor(300, 250 + 9).valueF(), 0.1);
    // The "99+" badge overhangs the timer button's top-right corner in the accent colour.
    EXPECT_NEAR(image.pixelColor(342, 240).redF(), DesignTokens::Palette::accent.redF(), 0.1);
}

TEST_F(SatelliteButtonsViewTest, HiddenButtonsShowOneAfterAnotherAndHideTogether) {
    queue.runDue();
    for (const char* id : {"home", "timer", "ai"}) EXPECT_FALSE(view->button(id)->isVisible()) << id;

    model.satellitesShown.set(true);
    queue.runDue();
    EXPECT_TRUE(view->button("home")->isVisible());
    EXPECT_FALSE(view->button("ai")->isVisible());
    queue.advance(0.03);
    EXPECT_TRUE(view->button("timer")->isVisible());
    EXPECT_FALSE(view->button("ai")->isVisible());
    queue.advance(0.03);
    EXPECT_TRUE(view->button("ai")->isVisible());

    model.satellitesShown.set(false);
    queue.runDue();
    for (const char* id : {"home", "timer", "ai"}) EXPECT_FALSE(view->button(id)->isVisible()) << id;

    // Hidden again before the last one was due: it stays hidden.
    model.satellitesShown.set(true);
    queue.runDue();
    model.satellitesShown.set(false);
    queue.advance(1);
    EXPECT_FALSE(view->button("ai")->isVisible());
}

TEST_F(SatelliteButtonsViewTest, AClickSelectsAndADragReportsItsMovesAndTheDropInstead) {
    show();
    // A press that moves less than 4 points is still a click.
    mouse(QEvent::MouseButtonPress, "ai", {360, 250}, Qt::LeftButton);
    mouse(QEvent::MouseMove, "ai", {362, 251}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, "ai", {362, 251}, Qt::NoButton);
    EXPECT_EQ(selected, std::vector<std::string>{"ai"});
    EXPECT_TRUE(moves.empty());

    mouse(QEvent::MouseButtonPress, "timer", {330, 250}, Qt::LeftButton);
    mouse(QEvent::MouseMove, "timer", {320, 252}, Qt::LeftButton);
    EXPECT_EQ(view->dragging(), std::optional<std::string>("timer"));
    EXPECT_TRUE(view->button("timer")->isLifted());
    // The lifted button follows the pointer.
    EXPECT_EQ(centre(*view->button("timer")), QPointF(320, 252));
    mouse(QEvent::MouseMove, "timer", {250, 200}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, "timer", {250, 200}, Qt::NoButton);

    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].first, "timer");
    EXPECT_EQ(moves[0].second, (Point{320, 252}));
    EXPECT_EQ(moves[1].second, (Point{250, 200}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].second, (Point{250, 200}));
    EXPECT_EQ(selected, std::vector<std::string>{"ai"}) << "the drag also clicked";
    EXPECT_FALSE(view->dragging());
    queue.runDue();
    EXPECT_EQ(centre(*view->button("timer")), QPointF(330, 250)) << "not back at its place";
}

// What the island's Qt host is made from, on the virtual queue with default settings.
struct HostParts {
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, std::filesystem::temp_directory_path() / "korvid-no-support-folder"};
    FakePanelWindows windows;
    FeatureRegistry registry{FeatureRegistry::makeModules()};
    LiveActivityCenter center{queue};
    IslandViewModel model;
    IslandSpace space;
};

// The host made from them.
struct HostBench : HostParts {
    QtIslandHost host{model, registry, center, {}, {}, windows, queue, settings, space, nullptr};

    // Where the controller lets the section buttons take the pointer: their discs and 2 points round them.
    void letTheButtonsTakeThePointer() {
        host.setOverlayHitRects([this] {
            const double r = model.satelliteSize.value() / 2 + 2;
            std::vector<Rect> rects;
            for (const SatelliteButton& b : model.satellites.value())
                rects.push_back(Rect(b.center.x - r, b.center.y - r, 2 * r, 2 * r));
            return rects;
        });
    }
};

TEST(QtIslandHostTest, TheControllersTopLeftHitRectsReachTheOverlayUnflipped) {
    HostBench bench;
    QtIslandHost& host = bench.host;

    host.setOverlayHitRects([] { return std::vector<Rect>{Rect(100, 20, 28, 28)}; });
    host.place(NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 1, true),
               IslandPresentation::compact, 0);
    host.refreshOverlayHitRects();
    EXPECT_EQ(host.window().canvas().overlay().hitRects(), std::vector<QRectF>{QRectF(100, 20, 28, 28)});
    EXPECT_EQ(host.panelFrame(), Rect(598, 717, 724, 363));
    EXPECT_EQ(host.windowID(), host.window().panel().nativeId());
}

// The profile menu: shown without an event loop of its own under the caller,
// holding the island open while it is up, its entries as the controller gave
// them, and the chosen entry's action run once the menu has closed.
TEST(QtIslandHostTest, ThePopUpMenuReturnsWhileItIsUpAndRunsTheChosenEntryOnceClosed) {
    HostBench bench;
    QtIslandHost& host = bench.host;
    host.place(NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 1, true),
               IslandPresentation::expanded, 0);
    const auto holds = [] { return IslandInteraction::shared().count(CloseBlocker::menu); };
    const std::int64_t before = holds();

    std::vector<bool> ranWhileShown;
    IslandMenu menu;
    IslandMenuEntry explanation;
    explanation.title = "Play (chosen by you)";
    explanation.enabled = false;
    menu.push_back(explanation);
    menu.push_back(IslandMenuEntry::separator());
    IslandMenuEntry work;
    work.title = "Work";
    work.symbol = "briefcase";
    work.checked = true;
    work.action = [&] { ranWhileShown.push_back(MenuSupport::shownMenu() != nullptr); };
    menu.push_back(work);

    // Chosen from a timer: a menu that ran a loop of its own would keep popUpMenu from returning until then.
    std::int64_t heldWhileUp = -1;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        QMenu* shown = MenuSupport::shownMenu();
        if (!shown) return;
        chooser.stop();
        heldWhileUp = holds();
        const QList<QAction*> actions = shown->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_FALSE(actions[0]->isEnabled());
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_TRUE(actions[2]->isChecked());
        EXPECT_FALSE(actions[2]->icon().isNull());
        MenuSupport::pick(*shown, QStringLiteral("Work"));
    });
    chooser.start(2);
    host.popUpMenu(menu);
    const bool returnedWhileUp = MenuSupport::shownMenu() != nullptr;
    ASSERT_TRUE(MenuSupport::turnUntil([&] { return !ranWhileShown.empty(); }));
    MenuSupport::afterMenu();

    EXPECT_TRUE(returnedWhileUp) << "the caller waited for the menu";
    EXPECT_EQ(heldWhileUp, before + 1) << "the menu holds the island open while it is up";
    EXPECT_EQ(ranWhileShown, std::vector<bool>{false});
    EXPECT_EQ(holds(), before);
}

TEST(QtIslandHostTest, TheDesktopsReduceMotionIsAskedAtEachChangeNotOnceWhenTheHostIsMade) {
    HostParts parts;
    VirtualMainQueue& queue = parts.queue;
    IslandViewModel& model = parts.model;
    bool reduceMotion = false;
    IslandHostFactory factory = QtIslandHost::factory(parts.center, parts.windows, queue, parts.settings, parts.space,
                                                      [&reduceMotion] { return reduceMotion; });
    std::unique_ptr<IslandHost> made = factory(model, parts.registry, {}, {});
    auto& host = static_cast<QtIslandHost&>(*made);
    host.place(NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 1, true),
               IslandPresentation::compact, 0);

    // Motion on: the spring is still moving after the short ease would have ended.
    host.reshape(IslandPresentation::expanded, 0, true);
    queue.advance(0.2);
    EXPECT_TRUE(host.window().canvas().isMorphing());
    queue.advance(2);
    ASSERT_FALSE(host.window().canvas().isMorphing());

    // The desktop turns motion off while the island runs: the next change eases
    // briefly, and the section buttons appear together.
    reduceMotion = true;
    host.reshape(IslandPresentation::compact, 0, true);
    queue.advance(0.2);
    EXPECT_FALSE(host.window().canvas().isMorphing());

    model.satellites.set({satellite("home", "house.fill", 0, {300, 250}), satellite("timer", "timer", 1, {330, 250}),
                          satellite("ai", "sparkles", 2, {360, 250})});
    model.satellitesShown.set(true);
    queue.runDue();
    for (const char* id : {"home", "timer", "ai"}) EXPECT_TRUE(host.satellites().button(id)->isVisible()) << id;
}

// The shelf's count and a "99+" on section buttons under the open island, as
// seen with a compositor and without one, where the window shows only its
// shape: the whole of each badge shows either way. Pictured as
// section-button-badges-compositor.png and -no-compositor.png.
TEST(QtIslandHostTest, GallerySectionButtonBadgesShowWholeWithAndWithoutACompositor) {
    HostBench bench;
    VirtualMainQueue& queue = bench.queue;
    IslandViewModel& model = bench.model;
    QtIslandHost& host = bench.host;
    model.satelliteSize.set(28);
    model.satellites.set({satellite("home", "house.fill", 0, {300, 160}),
                          satellite("shelf", "tray.full", 1, {360, 160}),
                          satellite("clipboard", "doc.on.clipboard", 2, {420, 160})});
    model.section.set("home");
    model.badges.set({{"shelf", 4}, {"clipboard", 120}});
    model.satellitesShown.set(true);
    bench.letTheButtonsTakeThePointer();
    host.place(NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 1, true),
               IslandPresentation::expanded, 0);
    queue.advance(1);
    host.refreshOverlayHitRects();

    constexpr int kScale = 3;
    const QColor desktop(0x33, 0x66, 0x99);
    QWidget& panel = host.window().panel();
    const auto id = host.window().panel().nativeId();
    const QImage composited = RenderSupport::render(panel, desktop, kScale);
    // Without a compositor only the window's shape shows; the desktop elsewhere.
    QImage shaped = composited;
    for (int y = 0; y < shaped.height(); ++y)
        for (int x = 0; x < shaped.width(); ++x)
            if (!bench.windows.showsWithoutCompositor(id, x / kScale, y / kScale)) shaped.setPixelColor(x, y, desktop);

    const QColor accent = DesignTokens::Palette::accent;
    const auto isAccent = [&](const QColor& c) {
        return std::abs(c.red() - accent.red()) < 16 && std::abs(c.green() - accent.green()) < 16 &&
               std::abs(c.blue() - accent.blue()) < 16;
    };
    const auto badgePixels = [&](const QImage& image, const QRect& frame) {
        int n = 0;
        for (int y = frame.top() * kScale; y < (frame.bottom() + 1) * kScale; ++y)
            for (int x = frame.left() * kScale; x < (frame.right() + 1) * kScale; ++x)
                n += isAccent(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    for (const char* section : {"shelf", "clipboard"}) {
        SCOPED_TRACE(section);
        SatelliteButtonView* button = host.satellites().button(section);
        // The button drawn on its own: the whole badge.
        const int whole = badgePixels(RenderSupport::render(*button, desktop, kScale), button->rect());
        EXPECT_GT(whole, 30 * kScale * kScale) << "no badge drawn";
        EXPECT_EQ(badgePixels(composited, button->geometry()), whole) << "the window cuts the badge";
        EXPECT_EQ(badgePixels(shaped, button->geometry()), whole) << "the window's shape cuts the badge";
    }
    // The button without a badge stays round: its square's corners show the desktop.
    const QRect home = host.satellites().button("home")->geometry();
    const QPoint corner = (home.center() + QPoint(-15, -15)) * kScale;
    EXPECT_EQ(shaped.pixelColor(corner), desktop);

    const QRect area = QRect(265, 125, 190, 70);
    RenderSupport::save(composited.copy(QRect(area.topLeft() * kScale, area.size() * kScale)),
                        "section-button-badges-compositor");
    RenderSupport::save(shaped.copy(QRect(area.topLeft() * kScale, area.size() * kScale)),
                        "section-button-badges-no-compositor");
}

// The island open full with every section's button in rows under it, where
// the controller places them, the shelf's and the clipboard's badges on two
// of them, and the default blossom trim round it under a compositor: nothing
// of the trim shows on or round a button or its badge (the picture there is
// the one without a trim), and it still grows along the rest of the rim.
// Pictured as section-buttons-trim.png.
TEST(QtIslandHostTest, GalleryTheTrimKeepsClearOfTheSectionButtonsAndTheirBadges) {
    HostBench bench;
    ASSERT_EQ(bench.settings.islandTrim.value(), IslandTrimStyle::blossom);
    VirtualMainQueue& queue = bench.queue;
    IslandViewModel& model = bench.model;
    QtIslandHost& host = bench.host;
    const NotchMetrics metrics =
        NotchGeometry::metrics(Rect(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 24, 1, true);
    host.place(metrics, IslandPresentation::full, 0);
    queue.advance(1);

    const Rect outline = host.silhouetteRect();
    const Rect island(outline.minX(), host.panelFrame().height() - outline.maxY(), outline.width(), outline.height());
    const SatelliteLayout& layout = host.layout().satellites;
    std::vector<std::string> ids = bench.registry.ids();
    const auto placed =
        layout.place(std::vector<SatelliteSide>(ids.size(), SatelliteSide::under), island, metrics.notchHeight() + 6);
    std::vector<SatelliteButton> buttons;
    for (size_t i = 0; i < ids.size(); ++i)
        buttons.push_back({{ids[i], ids[i], "circle"}, placed[i].side, int64_t(i), placed[i].center});
    model.satelliteSize.set(layout.size);
    model.satellites.set(buttons);
    model.section.set("home");
    model.badges.set({{"shelf", 4}, {"clipboard", 120}});
    model.satellitesShown.set(true);
    bench.letTheButtonsTakeThePointer();
    queue.advance(1);
    host.refreshOverlayHitRects();
    queue.advance(1);
    ASSERT_TRUE(host.window().canvas().trim().shownKey());

    constexpr int kScale = 2;
    const QColor desktop(0x33, 0x66, 0x99);
    QWidget& panel = host.window().panel();
    const QImage trimmed = RenderSupport::render(panel, desktop, kScale);
    bench.settings.islandTrim.set(IslandTrimStyle::none);
    host.reshape(IslandPresentation::full, 0, false);
    queue.advance(1);
    const QImage plain = RenderSupport::render(panel, desktop, kScale);
    bench.settings.islandTrim.set(IslandTrimStyle::blossom);
    host.reshape(IslandPresentation::full, 0, false);
    queue.advance(1);

    // Where a button (hovered, at its largest) is drawn and a point round it, and its badge.
    QPainterPath buttonsArea;
    buttonsArea.setFillRule(Qt::WindingFill);
    for (const SatelliteButton& b : buttons) {
        SatelliteButtonView* view = host.satellites().button(b.id());
        ASSERT_NE(view, nullptr) << b.id();
        const QPointF c = QRectF(view->geometry()).center();
        const double r = layout.size / 2 * 1.1 + 1;
        buttonsArea.addEllipse(c, r, r);
        // The badge's area holds its edge and the antialiased pixels round it.
        buttonsArea.addPath(view->badgeArea().translated(view->pos()));
    }
    int changed = 0, trimElsewhere = 0;
    for (int y = 0; y < trimmed.height(); ++y)
        for (int x = 0; x < trimmed.width(); ++x) {
            if (trimmed.pixel(x, y) == plain.pixel(x, y)) continue;
            if (buttonsArea.contains(QPointF((x + 0.5) / kScale, (y + 0.5) / kScale)))
                ++changed;
            else
                ++trimElsewhere;
        }
    EXPECT_EQ(changed, 0) << "trim pixels on or round the section buttons";
    EXPECT_GT(trimElsewhere, 2000) << "the trim is gone from the rest of the rim";

    const QRectF around =
        IslandCoordinates::toQt(outline, panel.height()).adjusted(-20, -10, 20, 2 * layout.reserveHeight());
    RenderSupport::save(trimmed.copy(QRect((around.topLeft() * kScale).toPoint(), (around.size() * kScale).toSize())),
                        "section-buttons-trim");
}

}  // namespace

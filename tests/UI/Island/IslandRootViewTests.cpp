// The root view over a view model, a registry and a live-activity centre,
// rendered offscreen; changes reach it on the next turn of the virtual queue.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/MusicModule.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Music/NowPlayingTestBench.h"

#include "Features/Music/MusicSectionViews.h"
#include "Features/Music/MusicViewContext.h"
#include "Island/IslandRootView.h"

#include "Island/ActivityDots.h"
#include "Island/ProfileGlyph.h"
#include "Island/SectionTabRow.h"
#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "UI/Components/EqualizerBars.h"
#include "UI/Components/IconButton.h"
#include "UI/DesignTokens.h"

#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

// The scripted children's emit(), not Qt's keyword.
#undef emit

namespace {

// The pill of a plain 1920 × 1080 screen in its 724 × 363 window.
constexpr Size kNotch{160, 20};
constexpr double kTopInset = 3;

class IslandRootViewTest : public ::testing::Test {
protected:
    IslandRootViewTest() : registry(FeatureRegistry::makeModules()), center(queue) {
        actions.click = [this] { ++clicks; };
        actions.togglePin = [this] { ++pinToggles; };
        actions.select = [this](const std::string& id) { selected.push_back(id); };
        actions.dotsRoom = [this](double points) { rooms.push_back(points); };
        model.notchSize.set(kNotch);
        model.topInset.set(kTopInset);
        root = std::make_unique<IslandRootView>(model, registry, center, actions, queue);
        root->resize(724, 363);
        root->show();
    }

    void settle() { queue.runDue(); }

    void showCompact(const std::string& id, double wingWidth) {
        model.contentPresentation.set(IslandPresentation::compact);
        model.contentSize.set({kNotch.width + 2 * wingWidth, kNotch.height});
        model.compactActivityID.set(id);
        model.compactWingWidth.set(wingWidth);
        settle();
    }

    void post(const std::string& id, double wingWidth) {
        LiveActivity activity;
        activity.id = id;
        activity.wingWidth = wingWidth;
        activity.leading = [] { return WingContent::icon("timer", WingTint::accent()); };
        activity.trailing = [] { return WingContent::text("12:04", WingTint::accent()); };
        center.post(std::move(activity), ActivityPriority::ongoing);
    }

    void showOpen(IslandPresentation presentation, std::optional<std::string> section = "timer") {
        model.sections.set(
            {{"home", "Home", "house.fill"}, {"timer", "Timer", "timer"}, {"ai", "AI Usage", "sparkles"}});
        model.section.set(std::move(section));
        model.contentPresentation.set(presentation);
        model.contentSize.set(presentation == IslandPresentation::full ? Size{480, 192} : Size{440, 124});
        settle();
    }

    QImage render() { return RenderSupport::render(*root, Qt::black); }

    // The music section's views over a scripted now-playing service, as the
    // application registers them, with the right wing showing the elapsed time.
    struct Music {
        NowPlayingBench bench;
        FakeUserDefaults defaults;
        std::unique_ptr<SettingsStore> settings;
        FakeHttpClient http;
        FakeOpenPanel panel;
        std::unique_ptr<LyricsService> lyrics;
        LiveEqualizer equalizer;

        explicit Music(FeatureRegistry& registry) {
            bench.setUp();
            settings = std::make_unique<SettingsStore>(defaults, bench.folder_ / "support");
            settings->musicRightWing.set(MusicRightWing::elapsed);
            LyricsService::Configuration configuration;
            configuration.cacheFolder = bench.folder_ / "support" / "Lyrics";
            lyrics = std::make_unique<LyricsService>(LyricsService::Backends{bench.queue, http, *settings, panel},
                                                     configuration);
            bench.started();
            MusicSectionViews::registerViews(registry, {*bench.service, *lyrics, equalizer, bench.workspace});
        }
        ~Music() {
            lyrics.reset();
            bench.tearDown();
        }
        // A paused two-hour track at `elapsed` seconds, as the adapter reports it.
        void pausedAt(double elapsed) {
            bench.children.emit(
                NowPlayingBench::state({{"elapsed", elapsed}, {"duration", 7200}, {"playing", false}, {"rate", 0}}));
        }
    };

    // A widget's rectangle in the root view's coordinates.
    QRect inRoot(const QWidget* widget) const { return QRect(widget->mapTo(root.get(), QPoint(0, 0)), widget->size()); }

    VirtualMainQueue queue;
    IslandViewModel model;
    FeatureRegistry registry;
    LiveActivityCenter center;
    IslandActions actions;
    int clicks = 0;
    int pinToggles = 0;
    std::vector<std::string> selected;
    // Every room for the dots the view reported.
    std::vector<double> rooms;
    // Made by the tests that show the media wing; it outlives the root view's wings.
    std::unique_ptr<Music> music;
    std::unique_ptr<IslandRootView> root;
};

TEST_F(IslandRootViewTest, sevenActivitiesAtTheLastShowFiveDotsWithTheFifthLit) {
    for (int i = 0; i < 7; ++i) post("activity" + std::to_string(i), 60);
    model.activityCount.set(7);
    model.activityIndex.set(6);
    showCompact("activity0", 60);

    ActivityDots* dots = root->dots();
    ASSERT_NE(dots, nullptr);
    ASSERT_TRUE(dots->isVisible());
    EXPECT_EQ(dots->dotCount(), 5);
    EXPECT_EQ(dots->filledDot(), 4);
    EXPECT_EQ(dots->accessibleName(), QStringLiteral("7 of 7"));

    // Drawn over the right wing's bottom-right corner: 6 points from its right, 3 from its bottom.
    const QRect right = inRoot(root->trailingWing());
    const QImage image = render();
    const int y = right.bottom() - 3 - 1;  // the middle row of the 3-point dots
    std::vector<int> brightness;
    for (int k = 0; k < 5; ++k) {
        const int x = right.right() - 6 - 1 - (4 - k) * 5;  // middle of dot k
        brightness.push_back(qRed(image.pixel(x, y)));
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(brightness[k], 0.38 * 255, 25) << k;
    EXPECT_GT(brightness[4], 200);
    // Nothing left of the fifth dot's row.
    EXPECT_LT(qRed(image.pixel(right.right() - 6 - 1 - 5 * 5, y)), 10);
}

// The right wing of each text poster (the clipboard's "Copied", a running
// countdown, the timer's "Done", the local API's "Building", a song title too
// long for its wing, and the media wing's elapsed time, which the music
// section draws in a view of its own, under and past an hour) alone and
// behind one to four more activities, on the pill and the notch-like bar
// under a menu bar or a taller top panel, in an outline as wide as the
// controller makes it (with the room the view reports for the dots): a text
// that fits keeps the whole wing its poster sized for it and is drawn whole
// and still, with the dots at the wing's bottom-right corner (over the
// poster's width, or in a room beside it), and no glyph of any text comes
// within a point of the dots (ViewFit's overlay check). Pictured as
// compact-wings-<height>.png.
TEST_F(IslandRootViewTest, GalleryCompactTextWingsFitBesideTheActivityDots) {
    const auto previous = WingMetrics::setTextMeasure(WingText::textWidth);
    music = std::make_unique<Music>(registry);
    ScopedShared<SettingsStore> settingsShared(*music->settings);
    ScopedShared<MainQueue> queueShared(music->bench.queue);
    const struct {
        const char* name;
        std::string text;
        double wing;
        bool fits;
        // The media wing at this elapsed time (its text), not a text poster's.
        std::optional<double> elapsed;
    } wings[] = {
        {"copy", "Copied", WingMetrics::wingWidth("Copied", 56, 140), true, {}},
        {"countdown", "24:59", 56, true, {}},
        {"timer done", "Done", WingMetrics::wingWidth("Done", 64, 140), true, {}},
        {"build", "Building", WingMetrics::wingWidth("Building", 56, 140), true, {}},
        {"song", "Midnight City", 60, false, {}},
        {"music elapsed", "3:07", MusicModule::wingWidth(MusicRightWing::elapsed), true, 187},
        {"music elapsed in the tens of minutes", "12:34", MusicModule::wingWidth(MusicRightWing::elapsed), true, 754},
        {"music elapsed past an hour", "1:02:45", MusicModule::wingWidth(MusicRightWing::elapsed), true, 3765},
    };
    for (const double height : {20.0, 24.0, 26.0, 32.0}) {
        model.notchSize.set({kNotch.width, height});
        std::vector<QImage> pictures;
        for (const auto& w : wings)
            for (const int64_t count : {1, 2, 3, 4, 5}) {
                SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(count) + " activities, " +
                             std::to_string(int(height)) + " points high");
                center.end("wing");
                center.end(MusicModule::kWingID);
                std::string id = "wing";
                if (w.elapsed) {
                    music->pausedAt(*w.elapsed);
                    center.post(MusicModule::wing(MusicRightWing::elapsed), ActivityPriority::media);
                    id = MusicModule::kWingID;
                } else {
                    LiveActivity activity;
                    activity.id = "wing";
                    activity.wingWidth = w.wing;
                    activity.leading = [] { return WingContent::icon("doc.on.doc.fill", WingTint::accent()); };
                    activity.trailing = [text = w.text] { return WingContent::text(text, WingTint::primaryText()); };
                    center.post(std::move(activity), ActivityPriority::alert);
                }
                model.activityCount.set(count);
                model.activityIndex.set(count - 1);
                showCompact(id, w.wing);
                QApplication::processEvents();  // the music views' refresh
                settle();
                // The outline as the controller sizes it: each wing grows by the dots' room.
                const double room = rooms.empty() ? 0 : rooms.back();
                EXPECT_EQ(room, root->dotsRoom());
                model.contentSize.set({kNotch.width + 2 * (w.wing + (count >= 2 ? room : 0)), height});
                settle();

                WingView* trailing = root->trailingWing();
                ASSERT_NE(trailing, nullptr);
                ASSERT_NE(trailing->contentView(), nullptr);
                // The poster's text, or the one a feature's own view shows its text with.
                auto* text = qobject_cast<const WingText*>(trailing->contentView());
                if (!text) text = trailing->contentView()->findChild<const WingText*>();
                EXPECT_NE(text, nullptr) << "the wing's text is not laid out as a wing's text";
                if (text) {
                    EXPECT_EQ(text->text(), QString::fromStdString(w.text));
                    EXPECT_EQ(text->width(), int(std::lround(w.wing))) << "the text lost part of its wing";
                    EXPECT_EQ(text->isMarquee(), !w.fits);
                    EXPECT_EQ(trailing->contentView()->width(), int(std::lround(w.wing)));
                }
                if (w.fits) {
                    int whole = 0;
                    for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(*root)) {
                        if (!trailing->isAncestorOf(painted.widget)) continue;
                        EXPECT_EQ(painted.text, QString::fromStdString(w.text));
                        whole += painted.text == QString::fromStdString(w.text) ? 1 : 0;
                    }
                    EXPECT_EQ(whole, 1) << "the wing's text is not drawn whole";
                }

                ActivityDots* dots = root->dots();
                EXPECT_EQ(dots->isVisible(), count >= 2);
                if (count >= 2) {
                    const QRect wing = inRoot(trailing), at = inRoot(dots);
                    EXPECT_EQ(at.right(), wing.right());
                    EXPECT_EQ(at.bottom(), wing.bottom());
                }
                const ViewFit::Findings findings = ViewFit::check(*root, *root->compactRow(), {.overlays = {dots}});
                EXPECT_TRUE(findings.empty()) << findings.text().toStdString();

                const QRect row = inRoot(root->content()).adjusted(-8, -3, 8, 3);
                QImage picture =
                    RenderSupport::render(*root, Qt::black, 3).copy(QRect(row.topLeft() * 3, row.size() * 3));
                picture.setDevicePixelRatio(1);
                pictures.push_back(picture);
            }

        // One row per poster, one column per number of activities.
        const int columns = 5;
        int columnWidth = 0, rowHeight = 0;
        for (const QImage& picture : pictures) {
            columnWidth = std::max(columnWidth, picture.width());
            rowHeight = std::max(rowHeight, picture.height());
        }
        const int rows = int(pictures.size()) / columns;
        QImage sheet(columnWidth * columns + 10 * (columns + 1), rowHeight * rows + 10 * (rows + 1),
                     QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&sheet);
        for (size_t i = 0; i < pictures.size(); ++i)
            painter.drawImage(
                QPoint(10 + int(i % columns) * (columnWidth + 10), 10 + int(i / columns) * (rowHeight + 10)),
                pictures[i]);
        painter.end();
        RenderSupport::save(sheet, "compact-wings-" + std::to_string(int(height)));
    }
    WingMetrics::setTextMeasure(previous);
}

// On the 20-point pill "Building" can neither rise above four dots nor move
// left clear of them inside the wing its poster sized for it: the dots take
// a room of their own beside the text, each wing grows by it, and the view
// reports it; with one activity, or on a taller bar, the dots need no room.
TEST_F(IslandRootViewTest, dotsThatWouldCrowdTheWingsTextTakeARoomBesideIt) {
    const auto previous = WingMetrics::setTextMeasure(WingText::textWidth);
    const double wing = WingMetrics::wingWidth("Building", 56, 140);
    LiveActivity activity;
    activity.id = "api.build";
    activity.wingWidth = wing;
    activity.leading = [] { return WingContent::icon("hammer.fill", WingTint::accent()); };
    activity.trailing = [] { return WingContent::text("Building", WingTint::primaryText()); };
    center.post(std::move(activity), ActivityPriority::ongoing);

    const struct {
        const char* name;
        double height;
        int64_t count;
        double room;
    } cases[] = {
        {"four activities on the pill", 20, 4, 4 * 3 + 3 * 2 + 6},
        {"five", 20, 5, 5 * 3 + 4 * 2 + 6},
        {"one: no dots", 20, 1, 0},
        {"four on the bar, where the text rises clear", 24, 4, 0},
        {"four again on the pill", 20, 4, 4 * 3 + 3 * 2 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.notchSize.set({kNotch.width, c.height});
        model.activityCount.set(c.count);
        model.activityIndex.set(0);
        showCompact("api.build", wing);
        ASSERT_FALSE(rooms.empty());
        EXPECT_EQ(rooms.back(), c.room);
        EXPECT_EQ(root->dotsRoom(), c.room);
        model.contentSize.set({kNotch.width + 2 * (wing + c.room), c.height});
        settle();

        const QRect row = inRoot(root->compactRow());
        EXPECT_EQ(row.width(), int(std::lround(kNotch.width + 2 * (wing + c.room))));
        const QRect right = inRoot(root->trailingWing());
        EXPECT_EQ(right.width(), int(std::lround(wing + c.room)));
        EXPECT_EQ(right.right(), row.right());
        auto* text = qobject_cast<WingText*>(root->trailingWing()->contentView());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->width(), int(std::lround(wing)));
        EXPECT_FALSE(text->isMarquee()) << "the text does not stand still";
        int whole = 0;
        for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(*root))
            if (root->trailingWing()->isAncestorOf(painted.widget))
                whole += painted.text == QStringLiteral("Building") ? 1 : 0;
        EXPECT_EQ(whole, 1) << "\"Building\" is not drawn whole";
        if (c.count >= 2) {
            const QRect dots = inRoot(root->dots());
            EXPECT_EQ(dots.right(), right.right());
            EXPECT_EQ(dots.bottom(), right.bottom());
            if (c.room > 0) {
                EXPECT_GE(dots.left(), inRoot(text).right() + 1) << "the dots lie over the text";
            }
        }
        const ViewFit::Findings findings = ViewFit::check(*root, *root->compactRow(), {.overlays = {root->dots()}});
        EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
    }
    // Reported once per change.
    EXPECT_EQ(rooms, (std::vector<double>{0, 24, 29, 0, 24}));
    WingMetrics::setTextMeasure(previous);
}

// The default media wing's equalizer bars lie in the middle of its 40-point
// wing, low enough that the dots over the wing's corner would touch them on
// the pill and on the bar: the dots take a room beside them there.
TEST_F(IslandRootViewTest, theMediaWingsBarsGetTheDotsBesideThem) {
    music = std::make_unique<Music>(registry);
    music->settings->musicRightWing.set(MusicRightWing::equalizer);
    ScopedShared<SettingsStore> settingsShared(*music->settings);
    ScopedShared<MainQueue> queueShared(music->bench.queue);
    music->pausedAt(60);
    center.post(MusicModule::wing(), ActivityPriority::media);
    for (const double height : {20.0, 24.0}) {
        for (const int64_t count : {2, 5}) {
            SCOPED_TRACE(std::to_string(count) + " activities, " + std::to_string(int(height)) + " points high");
            model.notchSize.set({kNotch.width, height});
            model.activityCount.set(count);
            showCompact(MusicModule::kWingID, MusicModule::kWingWidth);
            QApplication::processEvents();
            settle();
            EXPECT_GT(root->dotsRoom(), 0);
            model.contentSize.set({kNotch.width + 2 * (MusicModule::kWingWidth + root->dotsRoom()), height});
            settle();
            const QWidget* bars = root->trailingWing()->contentView()->findChild<EqualizerBars*>();
            ASSERT_NE(bars, nullptr);
            ASSERT_TRUE(bars->isVisible());
            const QRect dots = root->dots()->dotsRect().translated(inRoot(root->dots()).topLeft()).toAlignedRect();
            EXPECT_FALSE(inRoot(bars).adjusted(-1, -1, 1, 1).intersects(dots)) << "the bars reach the dots";
        }
    }
}

TEST_F(IslandRootViewTest, compactWingsLeaveTheLeftContentAtMost56PointsAgainstTheOuterEdge) {
    post("timer", 80);
    model.activityCount.set(1);
    showCompact("timer", 80);

    ASSERT_NE(root->compactRow(), nullptr);
    const QRect content = inRoot(root->content());
    // The compact silhouette with two 80-point wings: 320 wide, centred in the 724-point window.
    EXPECT_EQ(content, QRect(202, 3, 320, 20));
    EXPECT_EQ(inRoot(root->leadingWing()), QRect(202, 3, 56, 20));
    EXPECT_EQ(inRoot(root->trailingWing()), QRect(202 + 80 + 160, 3, 80, 20));
    EXPECT_FALSE(root->dots()->isVisible());  // one activity: no dots

    // The drawn left symbol stays inside its 56 points; the right text is centred in its 80.
    const QImage image = render();
    const auto inkBetween = [&](int from, int to) {
        int first = -1, last = -1;
        for (int x = from; x < to; ++x)
            for (int y = 3; y < 23; ++y)
                if (qAlpha(image.pixel(x, y)) && qRed(image.pixel(x, y)) > 60) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    const auto [leftFirst, leftLast] = inkBetween(202, 282);
    ASSERT_GE(leftFirst, 202);
    EXPECT_LE(leftLast, 202 + 56);
    const auto [rightFirst, rightLast] = inkBetween(442, 522);
    ASSERT_GE(rightFirst, 442);
    EXPECT_NEAR((rightFirst + rightLast) / 2.0, 482, 2);
    // Nothing is drawn behind the notch.
    EXPECT_EQ(inkBetween(282, 442).first, -1);
}

TEST_F(IslandRootViewTest, theCompactRowShowsOnlyAnActivityTheCentreHolds) {
    post("timer", 60);
    showCompact("gone", 60);
    EXPECT_EQ(root->compactRow(), nullptr);

    showCompact("timer", 60);
    QWidget* row = root->compactRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(root->content()->accessibleName(), QStringLiteral("Open island"));
    EXPECT_NE(qobject_cast<WingText*>(root->trailingWing()->contentView()), nullptr);

    // Another activity is a new row.
    post("music", 60);
    model.compactActivityID.set("music");
    settle();
    EXPECT_NE(root->compactRow(), nullptr);

    // Hidden: nothing at all, even with an activity queued.
    model.contentPresentation.set(IslandPresentation::hidden);
    settle();
    EXPECT_EQ(root->compactRow(), nullptr);
    EXPECT_EQ(root->header(), nullptr);
    EXPECT_TRUE(root->content()->findChildren<QWidget*>().isEmpty());
}

TEST_F(IslandRootViewTest, theHeaderShowsTheTitleOnlyWhenFullAndNothingBehindTheNotch) {
    showOpen(IslandPresentation::expanded);
    ASSERT_NE(root->header(), nullptr);
    EXPECT_FALSE(root->titleLabel()->isVisible());

    showOpen(IslandPresentation::full);
    EXPECT_TRUE(root->titleLabel()->isVisible());
    EXPECT_EQ(root->titleLabel()->text(), QStringLiteral("Timer"));

    const QRect header = inRoot(root->header());
    EXPECT_EQ(header.height(), 22);  // the 20-point notch is shorter than the header's minimum
    const QRect notch(header.left() + header.width() / 2 - 80, header.top(), 160, header.height());
    for (QWidget* part : {static_cast<QWidget*>(root->profileButton()), static_cast<QWidget*>(root->titleLabel()),
                          static_cast<QWidget*>(root->pinButton()), static_cast<QWidget*>(root->settingsButton())})
        EXPECT_FALSE(inRoot(part).intersects(notch)) << part->metaObject()->className();
    EXPECT_EQ(inRoot(root->profileButton()).left(), header.left() + 20);
    EXPECT_EQ(inRoot(root->settingsButton()).right() + 1, header.right() + 1 - 20);
    EXPECT_EQ(inRoot(root->settingsButton()).left() - (inRoot(root->pinButton()).right() + 1), 8);
}

TEST_F(IslandRootViewTest, pinAndProfileButtonsFollowTheModel) {
    showOpen(IslandPresentation::expanded);
    EXPECT_EQ(root->pinButton()->systemImage(), "pin");
    EXPECT_EQ(root->pinButton()->toolTip(), QStringLiteral("Pin"));
    EXPECT_FALSE(root->profileButton()->isHighlighted());
    EXPECT_EQ(root->profileButton()->toolTip(), QStringLiteral("Profile"));
    EXPECT_EQ(root->profileButton()->symbol(), "circle.grid.2x2");

    model.isPinned.set(true);
    model.profileName.set("Focus");
    model.profileSymbol.set("moon.fill");
    settle();
    EXPECT_EQ(root->pinButton()->systemImage(), "pin.fill");
    EXPECT_EQ(root->pinButton()->toolTip(), QStringLiteral("Unpin"));
    EXPECT_EQ(root->pinButton()->tint(), DesignTokens::Palette::accent);
    EXPECT_TRUE(root->profileButton()->isHighlighted());
    EXPECT_EQ(root->profileButton()->toolTip(), QStringLiteral("Profile: Focus"));
    EXPECT_EQ(root->profileButton()->symbol(), "moon.fill");

    root->pinButton()->click();
    EXPECT_EQ(pinToggles, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(IslandRootViewTest, theTabRowAppearsOnlyInsideAndSits4PointsBelowTheHeader) {
    for (SectionButtonPlacement placement : {SectionButtonPlacement::sides, SectionButtonPlacement::hidden}) {
        model.buttonPlacement.set(placement);
        showOpen(IslandPresentation::full);
        EXPECT_EQ(root->tabRow(), nullptr);
    }
    model.buttonPlacement.set(SectionButtonPlacement::inside);
    model.badges.set({{"ai", 3}});
    showOpen(IslandPresentation::full);
    SectionTabRow* tabs = root->tabRow();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->buttons().size(), 3u);
    EXPECT_EQ(inRoot(tabs->buttons()[0]).top(), inRoot(root->header()).bottom() + 1 + 4);
    EXPECT_TRUE(tabs->buttons()[1]->isSelected());
    EXPECT_EQ(tabs->buttons()[2]->badge(), 3);
    tabs->buttons()[2]->click();
    EXPECT_EQ(selected, std::vector<std::string>{"ai"});
}

// Fourteen tabs need 496 points; the expanded island has 440 and the full 480.
// The row shows whole buttons within the body's width and scrolls to keep the
// chosen section in view.
TEST_F(IslandRootViewTest, aTabRowWiderThanTheIslandScrollsToTheSelectedSection) {
    std::vector<SectionDescriptor> sections;
    for (const auto& module : registry.modules())
        sections.push_back({module->id(), module->title(), module->systemImage()});
    ASSERT_EQ(sections.size(), 14u);
    model.buttonPlacement.set(SectionButtonPlacement::inside);
    const struct {
        IslandPresentation presentation;
        Size size;
        int selected;
        int shown;
    } cases[] = {
        {IslandPresentation::expanded, {440, 124}, 0, 11}, {IslandPresentation::expanded, {440, 124}, 13, 11},
        {IslandPresentation::expanded, {440, 124}, 6, 11}, {IslandPresentation::full, {480, 192}, 12, 12},
        {IslandPresentation::expanded, {374, 108}, 9, 9},  {IslandPresentation::full, {690, 308}, 13, 14},
    };
    for (const auto& c : cases) {
        model.sections.set(sections);
        model.section.set(sections[size_t(c.selected)].id);
        model.contentPresentation.set(c.presentation);
        model.contentSize.set(c.size);
        settle();
        SectionTabRow* tabs = root->tabRow();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->shownCount(), c.shown) << c.size.width;
        const QRect content = inRoot(root->content());
        int visible = 0;
        for (size_t i = 0; i < tabs->buttons().size(); ++i) {
            const SectionTabButton* button = tabs->buttons()[i];
            if (button->isHidden()) continue;
            ++visible;
            const QRect at = inRoot(button);
            EXPECT_GE(at.left(), content.left() + 16) << c.size.width << " " << i;
            EXPECT_LE(at.right(), content.right() - 16) << c.size.width << " " << i;
        }
        EXPECT_EQ(visible, c.shown);
        const SectionTabButton* chosen = tabs->buttons()[size_t(c.selected)];
        EXPECT_FALSE(chosen->isHidden()) << c.selected;
        EXPECT_FALSE(chosen->isFaded()) << c.selected;
        // An edge with more beyond it is faded; the row's ends are not.
        const int first = tabs->firstShown(), last = first + tabs->shownCount() - 1;
        EXPECT_EQ(tabs->buttons()[size_t(first)]->isFaded(), first > 0);
        EXPECT_EQ(tabs->buttons()[size_t(last)]->isFaded(), last < 13);
    }
}

TEST_F(IslandRootViewTest, theSectionBodyIsTheModulesViewOrTheEmptyText) {
    std::vector<FeatureViewKind> built;
    ASSERT_TRUE(registry.setViewFactory("timer", [&](FeatureModule&, FeatureViewKind kind) {
        built.push_back(kind);
        auto* label = new QLabel(kind == FeatureViewKind::full ? "full timer" : "timer peek");
        return std::make_unique<WidgetView>(label);
    }));

    showOpen(IslandPresentation::expanded);
    auto* body = qobject_cast<QLabel*>(root->sectionBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), QStringLiteral("timer peek"));
    // Below the 22-point header, 16 in from the sides and 8 from the top and bottom.
    EXPECT_EQ(body->geometry(), QRect(16, 22 + 8, 440 - 32, 124 - 22 - 16));

    showOpen(IslandPresentation::full);
    body = qobject_cast<QLabel*>(root->sectionBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), QStringLiteral("full timer"));
    model.isPinned.set(true);  // other changes keep the view
    settle();
    EXPECT_EQ(root->sectionBody(), body);
    EXPECT_EQ(built, (std::vector<FeatureViewKind>{FeatureViewKind::expanded, FeatureViewKind::full}));

    for (std::optional<std::string> section : {std::optional<std::string>(), std::optional<std::string>("nosuch")}) {
        showOpen(IslandPresentation::full, section);
        ASSERT_NE(root->emptySectionLabel(), nullptr);
        EXPECT_EQ(root->emptySectionLabel()->text(), QStringLiteral("No sections enabled"));
        EXPECT_EQ(root->sectionBody(), root->emptySectionLabel());
    }
}

TEST_F(IslandRootViewTest, aClickOnTheContentThatNoControlTakesGoesToTheController) {
    showOpen(IslandPresentation::expanded);
    const QPointF inside(200, 80);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(root->content(), &press);
    QApplication::sendEvent(root->content(), &release);
    EXPECT_EQ(clicks, 1);
}

TEST_F(IslandRootViewTest, theContentLiesOverTheOutlineAndFadesWithTheModel) {
    showOpen(IslandPresentation::full);
    EXPECT_EQ(inRoot(root->content()), QRect(122, 3, 480, 192));
    model.contentOpacity.set(0.5);
    settle();
    const QImage image = render();
    // The header's settings button circle at half its opacity over black.
    const QRect gear = inRoot(root->settingsButton());
    EXPECT_NEAR(qRed(image.pixel(gear.left() + 2, gear.center().y())), 0.09 * 255 * 0.5, 3);
}

}  // namespace

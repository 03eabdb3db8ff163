// The system section's gauges and sparkline over a sampler on fake counters:
// texts, ring colours, the battery gauge, attachment, and PNGs for a look (in
// <temp>/system-png/).

#include "Platform/Fake/FakeSystemCounters.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/System/SystemStatsService.h"
#include "Services/Utilities/BatteryService.h"

#include "Features/System/SystemStatsView.h"
#include "UI/DesignTokens.h"

#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

class SystemStatsViewTest : public ::testing::Test {
protected:
    SystemStatsViewTest() {
        counters.ticks = CPUTicks{0, 0, 1000, 0};
        counters.memoryCounters = MemoryCounters{uint64_t{16} << 30, uint64_t{5} << 30};
        counters.disk = SystemCounters::DiskCapacity{int64_t{120} << 30, int64_t{500} << 30};
        counters.networkCounters = NetworkCounters{0, 0};
        stats = std::make_unique<SystemStatsService>(queue, counters);
    }
    ~SystemStatsViewTest() override { BatteryService::unavailable().reading.set(std::nullopt); }

    QImage look(QWidget& widget, QSize size, const QString& name) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        for (auto* gauge : widget.findChildren<GaugeView*>()) gauge->finishAnimation();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString folder = QDir::temp().filePath("system-png");
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
        return image;
    }
    // One more sample in which `busy` of 1000 ticks were busy.
    void sampleWithLoad(uint64_t busy) {
        counters.ticks->user += busy;
        counters.ticks->idle += 1000 - busy;
        queue.advance(2);
        QApplication::processEvents();
    }

    VirtualMainQueue queue;
    FakeSystemCounters counters;
    std::unique_ptr<SystemStatsService> stats;  // reads the installed memory when made
};

TEST(SystemStatsTexts, PercentTextsAndArcColours) {
    EXPECT_EQ(SystemStatsView::percentText(0.379), "37%");
    EXPECT_EQ(SystemStatsView::percentText(1.0), "100%");
    EXPECT_EQ(SystemStatsView::percentText(0.29), "29%");  // 0.29 * 100 is just below 29
    EXPECT_EQ(SystemStatsView::percentText(std::nullopt), "…");
    const struct {
        std::optional<double> value;
        QColor color;
    } cases[] = {
        {std::nullopt, DesignTokens::Palette::tertiaryText},
        {0.0, DesignTokens::Palette::accent},
        {0.65, DesignTokens::Palette::accent},
        {0.6501, QColor(255, 149, 0)},
        {0.85, QColor(255, 149, 0)},
        {0.8501, QColor(255, 59, 48)},
        {1.0, QColor(255, 59, 48)},
    };
    for (const auto& c : cases) EXPECT_EQ(GaugeView::arcColor(c.value), c.color) << c.value.value_or(-1);
}

TEST(SystemStatsTexts, SparklinePointsFillFromTheRight) {
    EXPECT_TRUE(CPUHistoryView::points({0.5}, {390, 50}).empty());
    const auto two = CPUHistoryView::points({0.0, 1.0}, {390, 50});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], QPointF(380, 50));
    EXPECT_EQ(two[1], QPointF(390, 0));
    const auto full = CPUHistoryView::points(std::vector<double>(40, 0.5), {390, 50});
    EXPECT_EQ(full.front(), QPointF(0, 25));
    EXPECT_EQ(full.back(), QPointF(390, 25));
}

TEST_F(SystemStatsViewTest, CompactViewShowsGaugesAttachesWhileShownAndDrawsTheRingColour) {
    {
        SystemStatsView view(*stats, BatteryService::unavailable(), true);
        look(view, {420, 60}, "compact-first-sample");
        EXPECT_TRUE(view.isAttached());
        EXPECT_EQ(stats->viewers(), 1);
        auto gauges = view.gauges();
        ASSERT_EQ(gauges.size(), 3u);  // no battery
        EXPECT_EQ(gauges[0]->title(), "CPU");
        EXPECT_EQ(gauges[0]->detail(), "…");
        EXPECT_FALSE(gauges[0]->value());
        EXPECT_EQ(gauges[1]->detail(), "11 GB");
        ASSERT_TRUE(gauges[1]->value());
        EXPECT_DOUBLE_EQ(*gauges[1]->value(), 11.0 / 16);
        EXPECT_EQ(gauges[2]->detail(), "120 GB free");
        ASSERT_TRUE(gauges[2]->value());
        EXPECT_DOUBLE_EQ(*gauges[2]->value(), 1 - 120.0 / 500);
        EXPECT_EQ(view.history(), nullptr);

        sampleWithLoad(900);
        EXPECT_EQ(gauges[0]->detail(), "90%");
        const QImage image = look(view, {420, 60}, "compact-busy");
        // The arc starts at twelve o'clock: the top of the CPU ring is red.
        const QColor top = RenderSupport::at(image, 16, 30 - 16 + 2);
        EXPECT_GT(top.red(), 200);
        EXPECT_LT(top.green(), 100);

        BatteryService::unavailable().reading.set(BatteryReading{64, false, true});
        QApplication::processEvents();
        gauges = view.gauges();
        ASSERT_EQ(gauges.size(), 4u);
        EXPECT_EQ(gauges[3]->detail(), "64%");
        EXPECT_EQ(gauges[3]->symbol(), "battery.100percent.bolt");  // on AC, though not charging
        look(view, {520, 60}, "compact-battery");

        view.hide();
        EXPECT_EQ(stats->viewers(), 0);
        view.show();
        EXPECT_EQ(stats->viewers(), 1);
    }
    EXPECT_EQ(stats->viewers(), 0);
}

TEST_F(SystemStatsViewTest, ANewSampleRepaintsOnlyTheRingsThatChanged) {
    // Each gauge's repaints, as the united region they covered.
    struct Paints : QObject {
        std::map<QObject*, QRegion> painted;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted[object] += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } paints;
    SystemStatsView view(*stats, BatteryService::unavailable(), false);
    look(view, {420, 160}, "full-before-repaints");
    sampleWithLoad(300);
    for (auto* gauge : view.gauges()) gauge->finishAnimation();
    QApplication::processEvents();
    const auto gauges = view.gauges();
    for (auto* gauge : gauges) gauge->installEventFilter(&paints);

    sampleWithLoad(700);  // the processor busier; memory and disk as they were
    EXPECT_EQ(gauges[0]->detail(), "70%");
    QApplication::processEvents();  // the new text is drawn
    paints.painted.clear();
    // The ring turns to its new share: those frames draw the ring alone.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!paints.painted.count(gauges[0]) && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(paints.painted.count(gauges[0])) << "the processor's ring did not move";
    const QRect ring(0, (gauges[0]->height() - 32) / 2, 32, 32);
    const QRect painted = paints.painted[gauges[0]].boundingRect();
    EXPECT_TRUE(ring.contains(painted)) << "an animation frame drew " << painted.width() << " × " << painted.height();
    EXPECT_FALSE(paints.painted.count(gauges[1])) << "the memory gauge did not change";
    EXPECT_FALSE(paints.painted.count(gauges[2])) << "the disk gauge did not change";
}

TEST(GaugeViewTest, TheTrackLooksAsIfStrokedWhereverTheRingSits) {
    // The ring's grey track comes from a picture drawn once; at any height
    // (a half-point top) and pixel density it must match a stroke in place.
    struct Case {
        int height;
        double scale;
    };
    for (const Case c : {Case{40, 1}, Case{41, 1}, Case{41, 2}, Case{40, 1.5}, Case{41, 1.5}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", scale " << c.scale);
        GaugeView gauge(QStringLiteral("CPU"), "cpu");
        gauge.resize(120, c.height);
        gauge.set(std::nullopt, QStringLiteral("…"), "cpu");  // no arc: the track and the symbol
        const QImage drawn = RenderSupport::render(gauge, Qt::black, c.scale);
        // Twice in a row: the second frame comes from the kept picture.
        const QImage again = RenderSupport::render(gauge, Qt::black, c.scale);
        EXPECT_EQ(drawn, again);

        QImage stroked(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        stroked.setDevicePixelRatio(c.scale);
        stroked.fill(Qt::black);
        {
            QPainter painter(&stroked);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(DesignTokens::Palette::control, 4, Qt::SolidLine, Qt::FlatCap));
            painter.drawEllipse(QRectF(2, (c.height - 32) / 2.0 + 2, 28, 28));
        }
        // Compared on the ring (the symbol inside it is drawn apart).
        const QPointF centre(16, c.height / 2.0);
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < int(32 * c.scale); ++x) {
                const QPointF p((x + 0.5) / c.scale, (y + 0.5) / c.scale);
                if (std::hypot(p.x() - centre.x(), p.y() - centre.y()) < 11) continue;
                const QColor a = drawn.pixelColor(x, y), b = stroked.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        EXPECT_LE(worst, 2) << "the track is not where a stroke would put it";
    }
}

TEST_F(SystemStatsViewTest, FullViewAddsHistoryAndReadableExtrasOrTheTemperatureNote) {
    SystemStatsView view(*stats, BatteryService::unavailable(), false);
    look(view, {520, 170}, "full-empty");
    ASSERT_NE(view.history(), nullptr);
    EXPECT_TRUE(view.noteLabel()->isVisible());
    EXPECT_EQ(view.noteLabel()->text(), "Temperature isn't shown: no coretemp or k10temp sensor.");
    EXPECT_FALSE(view.extrasLabel()->isVisible());

    counters.temperature = 52.4;
    counters.gpu = 0.17;
    for (uint64_t busy : {200u, 350u, 500u, 420u, 700u, 880u, 300u}) {
        counters.networkCounters->received += 3 << 20;
        counters.networkCounters->sent += 70 << 10;
        sampleWithLoad(busy);
    }
    look(view, {520, 170}, "full-extras");
    EXPECT_EQ(view.history()->values().size(), 7u);
    EXPECT_FALSE(view.noteLabel()->isVisible());
    EXPECT_EQ(view.extrasLabel()->text(), "↓ 1.5 MB/s  ↑ 35 KB/s   52 °C   GPU 17%");
}

}  // namespace

// The section as the island shows it, at every size, under load and on battery.
TEST_F(SystemStatsViewTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    SystemSectionViews::registerViews(registry, *stats, BatteryService::unavailable());
    BatteryService::unavailable().reading.set(BatteryReading{37, false, false});
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-system-gallery");
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] {
                                queue.runDue();
                                QApplication::processEvents();
                                for (QWidget* widget : QApplication::allWidgets())
                                    if (auto* gauge = dynamic_cast<GaugeView*>(widget)) gauge->finishAnimation();
                            }});
    for (uint64_t busy : {300, 720, 910, 450, 880}) sampleWithLoad(busy);
    gallery.expectFits("system", "system-busy");

    // Fully loaded for a while: the graph fills its box and stays inside it.
    for (int i = 0; i < 40; ++i) sampleWithLoad(1000);
    gallery.expectFits("system", "system-full-load");
    const auto near = [](QColor a, QColor b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    };
    gallery.forEachSize("system", IslandPresentation::full, [&](QWidget& body, const QString& where) {
        auto* view = qobject_cast<SystemStatsView*>(&body);
        ASSERT_TRUE(view && view->history()) << where.toStdString();
        CPUHistoryView& history = *view->history();
        ASSERT_EQ(history.values(), std::vector<double>(40, 1.0)) << where.toStdString();
        const QImage image = RenderSupport::render(history, Qt::black);
        // The box's colour over the island's black.
        const QColor control = DesignTokens::Palette::control;
        const QColor box = QColor::fromRgbF(control.redF() * control.alphaF(), control.greenF() * control.alphaF(),
                                            control.blueF() * control.alphaF());
        // The box's top border, away from its round corners, is the box's own colour.
        for (int y = 0; y < 3; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                ASSERT_TRUE(near(image.pixelColor(x, y), box, 6))
                    << where.toStdString() << ": the graph touches the box's top edge at " << x << "," << y;
        // The line runs inside the box, and the area under it is filled.
        int lineRows = 0;
        for (int y = 3; y < image.height() - 3; ++y)
            lineRows += image.pixelColor(image.width() / 2, y).red() > 0.6 * DesignTokens::Palette::accent.red();
        EXPECT_GT(lineRows, 0) << where.toStdString() << ": no line inside the box";
        EXPECT_FALSE(near(image.pixelColor(image.width() / 2, image.height() * 2 / 3), box, 20))
            << where.toStdString() << ": the area under a full load is empty";
    });

    // Each gauge's title and detail keep clear of its ring.
    for (IslandPresentation presentation : {IslandPresentation::expanded, IslandPresentation::full})
        gallery.forEachSize("system", presentation, [&](QWidget& body, const QString& where) {
            const std::vector<ViewFit::PaintedText> texts = ViewFit::paintedTexts(gallery.window());
            for (GaugeView* gauge : body.findChildren<GaugeView*>()) {
                if (!gauge->isVisibleTo(&body)) continue;
                // The ring is 32 points wide at the gauge's left edge.
                const double ringRight = ViewFit::inWindow(*gauge, gallery.window()).left() + 32;
                int shown = 0;
                for (const ViewFit::PaintedText& t : texts) {
                    if (!t.widget || t.widget->parentWidget() != gauge) continue;
                    ++shown;
                    EXPECT_GE(t.ink.left() - ringRight, 5) << where.toStdString() << ": \"" << t.text.toStdString()
                                                           << "\" touches the ring of " << gauge->title().toStdString();
                }
                EXPECT_GE(shown, 2) << where.toStdString() << ": " << gauge->title().toStdString();
            }
        });
}

// The full section at every size once two samples are in, on a quiet
// network: the rates read "0 KB/s", as Linux tools write no traffic.
TEST_F(SystemStatsViewTest, GalleryQuietNetworkRatesFitEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    SystemSectionViews::registerViews(registry, *stats, BatteryService::unavailable());
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-system-gallery");
    LiveActivityCenter center(queue);
    counters.temperature = 41;
    // Each look lets one more sample in: the shown view's first one comes at once.
    SectionGallery gallery({registry, center, queue, settings, [this] {
                                sampleWithLoad(250);
                                for (QWidget* widget : QApplication::allWidgets())
                                    if (auto* gauge = dynamic_cast<GaugeView*>(widget)) gauge->finishAnimation();
                            }});
    gallery.expectFits("system", "system-quiet-network");
    int shown = 0;
    gallery.forEachSize("system", IslandPresentation::full, [&](QWidget& body, const QString& where) {
        auto* view = qobject_cast<SystemStatsView*>(&body);
        ASSERT_NE(view, nullptr) << where.toStdString();
        EXPECT_EQ(view->extrasLabel()->text().toStdString(), "↓ 0 KB/s  ↑ 0 KB/s   41 °C") << where.toStdString();
        shown += view->extrasLabel()->isVisible();
    });
    EXPECT_GT(shown, 0) << "no island size has room for the rates";
}

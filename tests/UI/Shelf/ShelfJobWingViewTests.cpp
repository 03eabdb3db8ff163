// The shelf's job wing as the island draws it: a progress ring with the
// sparkles symbol on the left, the percentage on the right.

// The services come before any Qt header (Qt's "slots" macro).
#include "../../Services/Shelf/ShelfTestSupport.h"

#include "Island/WingViews.h"
#include "UI/DesignTokens.h"

#include "tests/UI/RenderSupport.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace ShelfTesting;

namespace {

// Counts pixels close to `color`.
int pixelsLike(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

TEST(ShelfJobWingViewTests, TheWingShowsTheFirstJobsProgress) {
    ShelfFixture fixture;
    auto& shelf = fixture.service();
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    shelf.run(action("slow", {},
                     [&](const ShelfActionInput&) {
                         std::unique_lock lock(mutex);
                         changed.wait(lock, [&] { return done; });
                         return std::vector<ShelfActionResult>{};
                     }),
              {});
    auto activity = fixture.activities.activity(ShelfService::kJobActivityID);
    ASSERT_TRUE(activity);
    const auto progress = shelf.jobs().value().front().progress;
    progress->setTotalUnitCount(1000);
    progress->setCompletedUnitCount(425);

    // Both wings over the black island, 48 points wide each.
    QWidget island;
    island.setAttribute(Qt::WA_TranslucentBackground);
    island.resize(96, 32);
    WingView leading(&island), trailing(&island);
    leading.setGeometry(0, 0, 48, 32);
    trailing.setGeometry(48, 0, 48, 32);
    leading.setContent(activity->leadingContent());
    trailing.setContent(activity->trailingContent());
    island.show();
    const QImage image = RenderSupport::render(island, Qt::black);
    QDir().mkpath(QDir::temp().filePath("shelf-png"));
    image.scaled(image.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
        .save(QDir::temp().filePath("shelf-png/job-wing.png"));

    EXPECT_EQ(qobject_cast<WingText*>(trailing.contentView())->text(), "42%");
    const QImage ring = image.copy(0, 0, 48, 32);
    EXPECT_GT(pixelsLike(ring, DesignTokens::Palette::accent), 20) << "the completed arc in the accent colour";
    const QImage text = image.copy(48, 0, 48, 32);
    EXPECT_GT(pixelsLike(text, Qt::white), 10) << "the percentage in white";
    EXPECT_EQ(pixelsLike(text, DesignTokens::Palette::accent), 0);

    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    ASSERT_TRUE(fixture.settle([&] { return shelf.jobs().value().empty(); }));
}

}  // namespace

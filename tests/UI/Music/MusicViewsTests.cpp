// The music section's views over a scripted now-playing service on the
// virtual clock: what they show in each state, what their controls send, and
// PNGs of each state for a look (in <temp>/music-png/).

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Music/NowPlayingTestBench.h"

#include "Features/Music/ArtworkView.h"
#include "Features/Music/LyricsPanel.h"
#include "Features/Music/ModeButton.h"
#include "Features/Music/MusicExpandedView.h"
#include "Features/Music/MusicFullView.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Music/MusicWingViews.h"
#include "Features/Music/PlaybackProgress.h"
#include "Features/Music/SourceBadge.h"
#include "Features/Music/TransportControls.h"
#include "UI/Components/EqualizerBars.h"
#include "UI/Components/MarqueeText.h"
#include "UI/Components/ScrubBar.h"

#include "Features/Music/MusicSectionViews.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <set>

// The scripted children's emit(), not Qt's keyword.
#undef emit

namespace {

using nlohmann::json;
using Shows = LyricsPanel::Shows;

void writeText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class MusicViewsTest : public NowPlayingTestBench {
protected:
    void SetUp() override {
        NowPlayingTestBench::SetUp();
        workspace.install(DesktopEntry{"org.videolan.VLC", folder_ / "vlc.desktop", "VLC media player", "", {}, {}});
        workspace.install(DesktopEntry{"mpv", folder_ / "mpv.desktop", "mpv.app", "", {}, {}});
        makeAll();
    }
    // The service (with the bench's configuration), the lyrics service and the views' context.
    void makeAll() {
        context.reset();
        lyrics.reset();
        make();
        LyricsService::Configuration lyricsConfiguration;
        lyricsConfiguration.cacheFolder = folder_ / "support" / "Lyrics";
        lyrics =
            std::make_unique<LyricsService>(LyricsService::Backends{queue, http, settings, panel}, lyricsConfiguration);
        context = std::make_shared<MusicViewContext>(
            MusicViewContext{*service, settings, lyrics.get(), [this] { return queue.now(); },
                             [] { return Calendar("Europe/Berlin"); }, [this] { ++opened; },
                             [this]() -> std::optional<DesktopEntry> {
                                 const auto& snapshot = service->snapshot().value();
                                 if (!snapshot || !snapshot->sourceBundleID()) return std::nullopt;
                                 return workspace.application(*snapshot->sourceBundleID());
                             }});
        service->start();
        queue.runDue();
    }
    void TearDown() override {
        context.reset();
        lyrics.reset();
        NowPlayingTestBench::TearDown();
    }

    // A state line, delivered, and the views' queued refreshes run.
    void play(json members = json::object()) {
        children.emit(state(std::move(members)));
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    std::vector<std::string> sent() const { return children.children.back()->sent; }

    // Lays the widget out at `size`, lets pending events run and saves a
    // picture of it over the island's black, at twice the density.
    QImage look(QWidget& widget, QSize size, const std::string& name) {
        widget.resize(size);
        widget.show();
        settle();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString folder = QDir::temp().filePath("music-png");
        QDir().mkpath(folder);
        image.save(folder + "/" + QString::fromStdString(name) + ".png");
        return image;
    }

    FakeUserDefaults defaults;
    SettingsStore settings{defaults, std::filesystem::temp_directory_path()};
    FakeHttpClient http;
    FakeOpenPanel panel;
    std::unique_ptr<LyricsService> lyrics;
    std::shared_ptr<MusicViewContext> context;
    int opened = 0;
};

TEST_F(MusicViewsTest, NothingPlayingShowsThePlaceholder) {
    MusicExpandedView expanded(*context);
    MusicFullView full(*context);
    look(expanded, {400, 80}, "expanded-empty");
    look(full, {440, 160}, "full-empty");
    EXPECT_TRUE(expanded.showsEmptyState());
    EXPECT_TRUE(full.showsEmptyState());
    play({{"title", "Song"}});
    EXPECT_FALSE(expanded.showsEmptyState());
    EXPECT_FALSE(full.showsEmptyState());
}

TEST_F(MusicViewsTest, ExpandedViewShowsTheTrackAndItsTimes) {
    MusicExpandedView view(*context);
    play({{"title", "A Rather Long Song Title That Scrolls"}, {"artist", "Band"}, {"elapsed", 75}, {"duration", 185}});
    look(view, {400, 80}, "expanded-playing");
    EXPECT_EQ(view.title()->text(), "A Rather Long Song Title That Scrolls");
    EXPECT_EQ(view.artist(), "Band");
    EXPECT_EQ(view.progress()->elapsedText(), "1:15");
    EXPECT_EQ(view.progress()->remainingText(), "-1:50");
    EXPECT_TRUE(view.progress()->clockRunning());
    EXPECT_EQ(view.transport()->button(2)->systemImage(), "pause.fill");
    EXPECT_EQ(view.transport()->transportSize(), MusicViewSupport::TransportSize::small);

    // Paused: frozen times, the Play button. A duration but no position: "--:--" and minus the length.
    play({{"playing", false}, {"rate", 0}, {"elapsed", nullptr}, {"duration", 185}});
    EXPECT_FALSE(view.progress()->clockRunning());
    EXPECT_EQ(view.transport()->button(2)->label(), "Play");
    EXPECT_EQ(view.progress()->elapsedText(), "--:--");
    EXPECT_EQ(view.progress()->remainingText(), "-3:05");
    EXPECT_FALSE(view.progress()->bar()->progress());
    look(view, {400, 80}, "expanded-paused");

    // No duration: no progress row at all.
    play({{"duration", nullptr}});
    EXPECT_TRUE(view.progress()->isHidden());
}

TEST_F(MusicViewsTest, FullViewScrubbingSeeksOnceOnRelease) {
    MusicFullView view(*context);
    play({{"title", "Song"}, {"artist", "Band"}, {"album", "Album"}, {"elapsed", 100}, {"duration", 200}});
    look(view, {440, 160}, "full-playing");
    EXPECT_EQ(view.subtitle(), "Band \u2014 Album");
    settings.musicShowAlbum.set(false);
    settle();
    EXPECT_EQ(view.subtitle(), "Band");

    auto* bar = view.progress()->bar();
    ASSERT_TRUE(bar->seekEnabled());
    bar->onScrub(0.25);
    EXPECT_EQ(view.progress()->elapsedText(), "0:50");
    EXPECT_EQ(view.progress()->remainingText(), "-2:30");
    EXPECT_EQ(sent().size(), 0u);
    bar->onSeek(0.25);
    bar->onScrub(std::nullopt);
    EXPECT_EQ(sent(), (std::vector<std::string>{"seek 50.000"}));
    EXPECT_EQ(view.progress()->elapsedText(), "0:50") << "the service moved its snapshot to the seek";
    queue.advance(2);
    view.progress()->refresh();
    EXPECT_EQ(view.progress()->elapsedText(), "0:52");

    // The transport and mode buttons send their commands.
    view.transport()->button(2)->click();
    view.transport()->button(4)->click();
    view.shuffleButton()->click();
    view.repeatButton()->click();
    EXPECT_EQ(sent(), (std::vector<std::string>{"seek 50.000", "toggle", "next", "shuffle", "repeat"}));

    // Without a duration: an empty remaining time and a disabled bar.
    play({{"duration", nullptr}});
    EXPECT_EQ(view.progress()->remainingText(), "");
    EXPECT_FALSE(bar->seekEnabled());
}

TEST_F(MusicViewsTest, ModesAndTheTransportSizeThatFits) {
    MusicFullView view(*context);
    play({{"repeat", 2}, {"shuffle", 3}});
    look(view, {440, 160}, "full-modes");
    EXPECT_EQ(view.repeatButton()->systemImage(), "repeat.1");
    EXPECT_TRUE(view.repeatButton()->isActive());
    EXPECT_TRUE(view.shuffleButton()->isActive());
    play({{"repeat", 3}, {"shuffle", 1}});
    EXPECT_EQ(view.repeatButton()->systemImage(), "repeat");
    EXPECT_TRUE(view.repeatButton()->isActive());
    EXPECT_FALSE(view.shuffleButton()->isActive());
    play({{"repeat", nullptr}});
    EXPECT_FALSE(view.repeatButton()->isActive());
    EXPECT_EQ(view.transport()->transportSize(), MusicViewSupport::TransportSize::large);

    settings.musicShowModes.set(false);
    settle();
    EXPECT_TRUE(view.shuffleButton()->isHidden());
    EXPECT_TRUE(view.repeatButton()->isHidden());
    look(view, {440, 160}, "full-no-modes");

    // Narrower views get smaller buttons.
    view.resize(340, 160);
    settle();
    EXPECT_EQ(view.transport()->transportSize(), MusicViewSupport::TransportSize::medium);
    view.resize(280, 160);
    settle();
    EXPECT_EQ(view.transport()->transportSize(), MusicViewSupport::TransportSize::small);
    look(view, {280, 160}, "full-narrow");
}

TEST_F(MusicViewsTest, TheReadOnlySourceDisablesEveryPlayerControl) {
    configuration.adapter.library = folder_ / "lib/missing.so";
    makeAll();
    ASSERT_EQ(service->source().value(), NowPlayingService::Source::notifications);
    notifications.post(PlayerNotificationSupport::spotify,
                       {{"Player State", "Playing"}, {"Name", "Tune"}, {"Artist", "Band"}, {"Total Time", 200000}});
    settle();
    MusicFullView view(*context);
    const QImage image = look(view, {440, 160}, "full-read-only");
    EXPECT_FALSE(view.transport()->isEnabled());
    EXPECT_EQ(view.transport()->toolTip(), "Controls need the Now Playing helper");
    EXPECT_FALSE(view.shuffleButton()->isEnabled());
    EXPECT_FALSE(view.repeatButton()->isEnabled());
    EXPECT_EQ(ModeButton::disabledOpacity, 0.4);
    EXPECT_FALSE(view.progress()->bar()->seekEnabled());
    EXPECT_TRUE(view.lyricsButton()->isEnabled());
    view.shuffleButton()->click();
    view.transport()->button(2)->click();
    for (const auto& child : children.children) EXPECT_TRUE(child->sent.empty()) << "nothing reaches a player";
}

TEST_F(MusicViewsTest, ArtworkOpensThePlayingApp) {
    MusicFullView view(*context);
    play({{"bundleId", "unknown.app"}});
    view.openPlayingApp();
    EXPECT_EQ(opened, 0) << "an application that cannot be found is not opened";
    play({{"bundleId", "mpv"}});
    view.openPlayingApp();
    EXPECT_EQ(opened, 1);
}

TEST_F(MusicViewsTest, SourceBadgeNamesTheAppVideoAndWatchTime) {
    watchLogSetting = true;
    settings.videoWatchLog.set(true);
    // 3,722 s on file; the three seconds of VLC below make 3,725.
    std::ofstream(supportFile("watchtime.json")) << json{{"days", {{"2026-01-01", 3722}}}}.dump();
    makeAll();
    SourceBadge badge(*context);
    EXPECT_TRUE(badge.isHidden()) << "no snapshot";
    play({{"bundleId", "nobody"}});
    badge.refresh();
    EXPECT_TRUE(badge.isHidden()) << "an application that cannot be found";
    play({{"bundleId", "mpv"}});
    badge.refresh();
    EXPECT_EQ(badge.shownTexts(), QStringList{"mpv"}) << "without the .app";
    play({{"bundleId", "org.videolan.VLC"}});
    queue.advance(NowPlayingService::kVideoTickInterval);
    badge.refresh();
    look(badge, {300, 20}, "badge-video");
    EXPECT_EQ(badge.shownTexts(), (QStringList{"VLC media player", "Video", "\u00B7 1:02:05 today"}));
    settings.videoWatchLog.set(false);
    badge.refresh();
    EXPECT_EQ(badge.shownTexts(), (QStringList{"VLC media player", "Video"}));
}

TEST_F(MusicViewsTest, CompactWings) {
    MusicLeftWingView left(context);
    MusicRightWingView right(context);
    EXPECT_EQ(right.shown().shows, MusicViewSupport::RightWing::Shows::bars);
    EXPECT_FALSE(right.bars()->isAnimating());
    play({{"elapsed", 75.4}});
    look(left, {40, 32}, "wing-left-artwork");
    look(right, {40, 32}, "wing-right-bars");
    EXPECT_EQ(left.shows(), MusicViewSupport::LeftWingShows::artwork);
    EXPECT_TRUE(right.bars()->isAnimating());

    settings.musicRightWing.set(MusicRightWing::elapsed);
    settle();
    EXPECT_EQ(right.elapsedText(), "1:15");
    EXPECT_TRUE(right.clockRunning());
    queue.advance(1);
    right.refresh();  // what the clock's next tick does
    EXPECT_EQ(right.elapsedText(), "1:16");
    look(right, {40, 32}, "wing-right-elapsed");

    // An app icon that cannot be found shows the placeholder tile.
    settings.musicLeftWing.set(MusicLeftWing::appIcon);
    settle();
    EXPECT_EQ(left.shows(), MusicViewSupport::LeftWingShows::placeholder);
    look(left, {40, 32}, "wing-left-placeholder");

    // Paused bars stop moving but stay.
    settings.musicRightWing.set(MusicRightWing::equalizer);
    play({{"playing", false}, {"rate", 0}});
    EXPECT_EQ(right.shown().shows, MusicViewSupport::RightWing::Shows::bars);
    EXPECT_FALSE(right.bars()->isAnimating());
    EXPECT_FALSE(right.bars()->isHidden());
}

TEST_F(MusicViewsTest, LyricsPanelStates) {
    settings.lyricsOnlineLookup.set(std::nullopt);
    MusicFullView view(*context);
    play({{"title", "Song"}, {"elapsed", 0.5}});
    EXPECT_TRUE(http.requests.empty()) << "nothing loads before the switch is on";
    view.lyricsButton()->click();
    settle();
    ASSERT_TRUE(view.lyricsPanel());
    auto& panelView = *view.lyricsPanel();
    EXPECT_EQ(panelView.shows(), Shows::consent);
    look(view, {440, 160}, "lyrics-consent");
    const auto texts = panelView.shownTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts[1].endsWith("Nothing else leaves this computer.")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains("lrclib.net")) << texts[1].toStdString();

    ASSERT_TRUE(panelView.click("Allow"));
    settle();
    EXPECT_EQ(view.lyricsPanel()->shows(), Shows::message);
    look(view, {440, 160}, "lyrics-loading");
    ASSERT_EQ(http.requests.size(), 1u);
    http.answer(0, {R"({"syncedLyrics":"[00:01.00]First line\n[00:03.00]\n[00:05.00]Third line"})", {}, 200});
    settle();
    auto& synced = *view.lyricsPanel();
    EXPECT_EQ(synced.shows(), Shows::synced);
    EXPECT_TRUE(synced.clockRunning());
    EXPECT_EQ(synced.lineTexts(), (std::array<QString, 3>{" ", "\u266A", "First line"}));
    EXPECT_EQ(synced.offsetText(), "+0.0s");
    look(view, {440, 160}, "lyrics-before-first-line");
    queue.advance(3);
    synced.tick();
    EXPECT_EQ(synced.lineTexts(), (std::array<QString, 3>{"First line", "\u266A", "Third line"}));
    ASSERT_TRUE(synced.click("Show lyrics earlier"));
    settle();
    EXPECT_EQ(synced.offsetText(), "+0.5s");
    look(view, {440, 160}, "lyrics-synced");

    // Paused: the lines stand still.
    play({{"playing", false}, {"rate", 0}, {"elapsed", 3}});
    EXPECT_FALSE(view.lyricsPanel()->clockRunning());

    // A new track while on loads again; off resets.
    play({{"title", "Other"}, {"elapsed", 1}});
    EXPECT_EQ(http.requests.size(), 2u);
    http.answer(1, {"", {}, 500});
    settle();
    EXPECT_EQ(view.lyricsPanel()->shows(), Shows::failed);
    EXPECT_TRUE(view.lyricsPanel()->shownTexts().contains("Try again"));
    look(view, {440, 160}, "lyrics-failed");
    view.lyricsButton()->click();
    EXPECT_EQ(lyrics->state().value().kind, LyricsService::State::Kind::idle);
    EXPECT_FALSE(view.lyricsPanel());
}

// Lets the event loop run until `done` or a generous deadline.
bool within(int milliseconds, const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST_F(MusicViewsTest, TheLyricsFadeToAnotherLineUnlessMotionIsReduced) {
    settings.lyricsOnlineLookup.set(true);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        context->reduceMotion = reduced;
        MusicFullView view(*context);
        play({{"title", reduced ? "Song" : "Other song"}, {"elapsed", 0.5}});
        view.lyricsButton()->click();
        settle();
        http.answer(http.requests.size() - 1,
                    {R"({"syncedLyrics":"[00:01.00]First line\n[00:03.00]Second line"})", {}, 200});
        settle();
        ASSERT_TRUE(view.lyricsPanel());
        auto& synced = *view.lyricsPanel();
        ASSERT_EQ(synced.shows(), Shows::synced);
        EXPECT_FALSE(synced.linesFading()) << "the first lines appear as they are";

        // Still before the first line: nothing moves.
        queue.advance(0.25);
        synced.tick();
        EXPECT_FALSE(synced.linesFading());

        queue.advance(0.5);  // the first line begins
        synced.tick();
        EXPECT_EQ(synced.lineTexts()[1], "First line");
        EXPECT_EQ(synced.linesFading(), !reduced);
        EXPECT_TRUE(within(5000, [&] { return !synced.linesFading(); })) << "the fade ends";
        EXPECT_EQ(synced.lineTexts()[1], "First line");
        view.lyricsButton()->click();
        settle();
    }
}

TEST_F(MusicViewsTest, ANewPictureFadesInOnScreenUnlessMotionIsReduced) {
    const auto filled = [](QColor colour) {
        QImage image(16, 16, QImage::Format_RGBA8888);
        image.fill(colour);
        return image;
    };
    ArtworkView artwork(44, 8, 6);
    artwork.setImage(filled(Qt::red));
    EXPECT_FALSE(artwork.isFading()) << "not on screen: nothing to watch";
    look(artwork, artwork.size(), "artwork-red");

    artwork.setImage(filled(Qt::blue));
    EXPECT_TRUE(artwork.isFading());
    ASSERT_TRUE(within(5000, [&] { return !artwork.isFading(); })) << "the fade ends";
    const QColor after = RenderSupport::at(RenderSupport::render(artwork, Qt::black, 2), 28, 28);
    EXPECT_GT(after.blueF(), 0.9);
    EXPECT_LT(after.redF(), 0.1);

    artwork.setImage(filled(Qt::blue));
    EXPECT_FALSE(artwork.isFading()) << "the same picture again";
    artwork.setImage(QImage());
    EXPECT_TRUE(artwork.isFading()) << "to the empty tile too";

    artwork.setReduceMotion(true);
    artwork.setImage(filled(Qt::green));
    EXPECT_FALSE(artwork.isFading());
    EXPECT_GT(RenderSupport::at(RenderSupport::render(artwork, Qt::black, 2), 28, 28).greenF(), 0.9);
}

TEST_F(MusicViewsTest, PlainLyricsAndTheClosedView) {
    settings.lyricsOnlineLookup.set(false);
    {
        MusicFullView view(*context);
        play({{"title", "Song"}});
        view.setShowLyrics(true);
        settle();
        EXPECT_EQ(view.lyricsPanel()->shows(), Shows::unavailable);
        look(view, {440, 160}, "lyrics-unavailable");
        writeText(folder_ / "plain.txt", "One\nTwo\nThree");
        panel.answer = folder_ / "plain.txt";
        ASSERT_TRUE(view.lyricsPanel()->click("Import file\u2026"));
        settle();
        EXPECT_EQ(view.lyricsPanel()->shows(), Shows::plain);
        EXPECT_TRUE(view.lyricsPanel()->shownTexts().contains("One\nTwo\nThree"));
        look(view, {440, 160}, "lyrics-plain");
    }
    EXPECT_EQ(lyrics->state().value().kind, LyricsService::State::Kind::idle) << "closing the view resets";
}

// The section as the island shows it, at every size: a playing track with a
// long title and its artwork from a video player, paused, the lyrics panel,
// and nothing playing. In the short islands the artwork shrinks and the
// progress line (expanded) or the source and subtitle lines (full) give way.
TEST_F(MusicViewsTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    ScopedShared<SettingsStore> settingsShared(settings);
    ScopedShared<MainQueue> queueShared(queue);
    LiveEqualizer equalizer;
    MusicSectionViews::registerViews(registry, {*service, *lyrics, equalizer, workspace});
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] {
                                queue.runDue();
                                settle();
                            }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("music", name); };

    shoot("music-nothing-playing");
    play({{"title", "The Unbearable Lightness of Being Somewhere Else Entirely (Extended Live Version)"},
          {"artist", "Orchestra of the Long Winter Nights and Friends"},
          {"album", "Recorded Live at the Old Harbour Warehouse, 2019"},
          {"bundleId", "org.videolan.VLC"},
          {"artwork", "AAAA"},
          {"artworkHash", "cover-1"},
          {"elapsed", 75},
          {"duration", 412}});
    ASSERT_FALSE(decoder.requests.empty());
    decoder.complete(0, FakeArtworkDecoder::uniform(64, 64, 170, 60, 70));
    queue.runDue();
    settle();
    shoot("music-playing");
    // With the tab row inside, the seek bar and its times still show, whole.
    gallery.forEachSize("music", IslandPresentation::expanded, [&](QWidget& body, const QString& where) {
        auto* view = qobject_cast<MusicExpandedView*>(&body);
        ASSERT_TRUE(view) << where.toStdString();
        PlaybackProgress* progress = view->progress();
        EXPECT_TRUE(progress->isVisibleTo(&body)) << where.toStdString();
        EXPECT_GT(progress->bar()->width(), 40) << where.toStdString();
        std::set<QString> drawn;
        for (const ViewFit::PaintedText& t : ViewFit::paintedTexts(gallery.window()))
            if (ViewFit::inWindow(body, gallery.window()).contains(t.ink.toAlignedRect())) drawn.insert(t.text);
        EXPECT_TRUE(drawn.count(progress->elapsedText())) << where.toStdString();
        EXPECT_TRUE(drawn.count(progress->remainingText())) << where.toStdString();
    });
    play({{"playing", false}, {"rate", 0}});
    shoot("music-paused");

    // The lyrics switch on, before the online look-up is allowed: the question.
    settings.lyricsOnlineLookup.set(std::nullopt);
    gallery.setPrepare([](QWidget& body) {
        if (auto* full = qobject_cast<MusicFullView*>(&body)) full->setShowLyrics(true);
    });
    const ViewFit::Findings consent = gallery.shoot("music", "music-lyrics-consent", {IslandPresentation::full});
    EXPECT_TRUE(consent.empty()) << consent.text().toStdString();
    gallery.forEachSize("music", IslandPresentation::full, [&](QWidget& body, const QString& where) {
        auto* full = qobject_cast<MusicFullView*>(&body);
        ASSERT_TRUE(full && full->lyricsPanel()) << where.toStdString();
        EXPECT_EQ(full->lyricsPanel()->shows(), Shows::consent) << where.toStdString();
    });
    gallery.setPrepare({});
}

}  // namespace

#include "Features/Settings/MusicSettingsView.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct MusicBench : SettingsTestBench {
    Published<NowPlayingService::Source> source{NowPlayingService::Source::adapter};
    int continued = 0;
    int cleared = 0;
    std::unique_ptr<MusicSettingsView> page;

    MusicSettingsView& open() {
        page = std::make_unique<MusicSettingsView>(
            settings, MusicSettingsView::Music{&source, [this] { ++continued; }, [this] { ++cleared; }, "lyrics.test"});
        return *page;
    }
};

// The page's switch labelled `label`.
QCheckBox* toggleLabelled(QWidget& page, const QString& label) {
    for (QLabel* title : page.findChildren<QLabel*>())
        if (title->text() == label)
            if (auto* box = title->parentWidget()->findChild<QCheckBox*>()) return box;
    return nullptr;
}

}  // namespace

TEST(MusicSettingsView, EverySwitchWritesItsOwnKeyAndFollowsTheStore) {
    struct Case {
        const char* label;
        const char* key;
        Setting<bool, SettingCodecs::Bool> SettingsStore::*setting;
    };
    const Case cases[] = {
        {"Show music first while a song plays (hovering opens on it)", "MusicFirstWhilePlaying",
         &SettingsStore::musicFirstWhilePlaying},
        {"Show", "MusicLiveActivity", &SettingsStore::musicLiveActivity},
        {"Album name", "MusicShowAlbum", &SettingsStore::musicShowAlbum},
        {"Playing app", "MusicShowSource", &SettingsStore::musicShowSource},
        {"Shuffle and repeat buttons", "MusicShowModes", &SettingsStore::musicShowModes},
        {"Lyrics button", "MusicShowLyrics", &SettingsStore::musicShowLyrics},
        {"Equalizer follows the music", "MusicLiveEqualizer", &SettingsStore::musicLiveEqualizer},
        {"Keep a local log of video watch time", "VideoWatchLog", &SettingsStore::videoWatchLog},
    };
    MusicBench bench;
    MusicSettingsView& page = bench.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QCheckBox* box = toggleLabelled(page, QString::fromUtf8(c.label));
        ASSERT_TRUE(box);
        auto& setting = bench.settings.*c.setting;
        const bool before = setting.value();
        EXPECT_EQ(box->isChecked(), before);
        box->click();
        EXPECT_EQ(setting.value(), !before);
        EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{c.key});
        setting.set(before);  // from elsewhere: shown, not written back
        EXPECT_EQ(box->isChecked(), before);
        EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{c.key});
    }
}

TEST(MusicSettingsView, WingPickersAreGreyedWhileHiddenAndKeepTheirValues) {
    MusicBench bench;
    bench.settings.musicRightWing.set(MusicRightWing::elapsed);
    MusicSettingsView& page = bench.open();
    EXPECT_EQ(page.leftWingPicker()->currentText(), QStringLiteral("Artwork"));
    EXPECT_EQ(page.rightWingPicker()->currentText(), QStringLiteral("Elapsed time"));
    Q_EMIT page.leftWingPicker()->activated(1);
    EXPECT_EQ(bench.settings.musicLeftWing.value(), MusicLeftWing::appIcon);

    page.wingsToggle()->click();
    EXPECT_FALSE(page.leftWingPicker()->isEnabled());
    EXPECT_FALSE(page.rightWingPicker()->isEnabled());
    page.wingsToggle()->click();
    EXPECT_TRUE(page.leftWingPicker()->isEnabled());
    EXPECT_EQ(page.leftWingPicker()->currentText(), QStringLiteral("App icon"));
    EXPECT_EQ(bench.settings.musicRightWing.value(), MusicRightWing::elapsed);
}

TEST(MusicSettingsView, TheLyricsSwitchStoresAChoiceEitherWay) {
    MusicBench bench;
    MusicSettingsView& page = bench.open();
    EXPECT_FALSE(page.lyricsToggle()->isChecked()) << "never asked shows off";
    EXPECT_TRUE(page.visibleTexts().contains(QStringLiteral("Look up lyrics online (lyrics.test)")));
    page.lyricsToggle()->click();
    EXPECT_EQ(bench.settings.lyricsOnlineLookup.value(), std::optional<bool>(true));
    page.lyricsToggle()->click();
    EXPECT_EQ(bench.settings.lyricsOnlineLookup.value(), std::optional<bool>(false)) << "off is stored, not forgotten";
    bench.settings.lyricsOnlineLookup.set(std::nullopt);  // a reset
    EXPECT_FALSE(page.lyricsToggle()->isChecked());
}

TEST(MusicSettingsView, SwitchingTheWatchLogOnContinuesTheStoredLog) {
    MusicBench bench;
    bench.settings.videoWatchLog.set(true);
    MusicSettingsView* page = &bench.open();
    EXPECT_EQ(bench.continued, 0) << "not when the page is built";
    page->watchLogToggle()->click();  // off: the log stays as it is
    EXPECT_EQ(bench.continued, 0);
    page->watchLogToggle()->click();
    EXPECT_EQ(bench.continued, 1);
    bench.settings.videoWatchLog.set(true);  // published again without a change
    EXPECT_EQ(bench.continued, 1);
    bench.settings.videoWatchLog.set(false);
    bench.settings.videoWatchLog.set(true);  // switched on elsewhere while the page is shown
    EXPECT_EQ(bench.continued, 2);
    bench.page.reset();
    bench.settings.videoWatchLog.set(false);
    bench.settings.videoWatchLog.set(true);
    EXPECT_EQ(bench.continued, 2) << "not once the page is gone";
}

TEST(MusicSettingsView, SourceFollowsTheServiceAndTheCacheIsClearedOncePerShowing) {
    MusicBench bench;
    MusicSettingsView* page = &bench.open();
    EXPECT_EQ(page->sourceLabel()->text(), QStringLiteral("Any app (Now Playing helper)"));
    bench.source.set(NowPlayingService::Source::notifications);
    EXPECT_EQ(page->sourceLabel()->text(), QStringLiteral("Any MPRIS player, read-only (helper unavailable)"));
    bench.source.set(NowPlayingService::Source::none);
    EXPECT_EQ(page->sourceLabel()->text(), QStringLiteral("Off (Music section disabled)"));

    page->clearCacheButton()->click();
    EXPECT_EQ(bench.cleared, 1);
    EXPECT_EQ(page->clearCacheButton()->text(), QStringLiteral("Lyrics cache cleared"));
    EXPECT_FALSE(page->clearCacheButton()->isEnabled());
    page->resize(560, 1100);
    page->show();
    RenderSupport::save(page->grab().toImage(), "settings-music-whole");
    page = &bench.open();  // shown again
    EXPECT_EQ(page->clearCacheButton()->text(), QStringLiteral("Clear lyrics cache"));
    EXPECT_TRUE(page->clearCacheButton()->isEnabled());

    MusicSettingsView withoutMusic(bench.settings, {});
    EXPECT_EQ(withoutMusic.sourceLabel()->text(), QStringLiteral("Off (Music section disabled)"));
    withoutMusic.clearCacheButton()->click();  // no lyrics service: nothing to clear
    EXPECT_FALSE(withoutMusic.clearCacheButton()->isEnabled());
}

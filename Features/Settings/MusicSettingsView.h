#pragma once

// The Music page: music first while a song plays, the wings beside the notch,
// what the player shows, the video watch-time log, where the now-playing
// information comes from (live), and the lyrics lookup and cache.

#include "Features/Settings/SettingsForm.h"
#include "Platform/Published.h"
#include "Services/Music/NowPlayingService.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsStore;

class MusicSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    // What the page uses of the now-playing and lyrics services.
    struct Music {
        // Where the now-playing information comes from; none reads as off.
        const Published<NowPlayingService::Source>* source = nullptr;
        // Loads the stored watch-time log into the service (an empty log
        // when it is missing or unreadable), so logging goes on from it.
        std::function<void()> continueWatchLog;
        // Deletes the lyrics cache; failures are ignored.
        std::function<void()> clearLyricsCache;
        // The host of the online lyrics lookup.
        std::string lyricsHost;
    };

    MusicSettingsView(SettingsStore& settings, Music music, QWidget* parent = nullptr);

    static QString sourceText(NowPlayingService::Source source);

    QCheckBox* musicFirstToggle() const { return musicFirst_; }
    QCheckBox* wingsToggle() const { return wings_; }
    QComboBox* leftWingPicker() const { return left_; }
    QComboBox* rightWingPicker() const { return right_; }
    QCheckBox* watchLogToggle() const { return watchLog_; }
    QLabel* sourceLabel() const { return source_; }
    QCheckBox* lyricsToggle() const { return lyrics_; }
    QPushButton* clearCacheButton() const { return clearCache_; }

private:
    Music music_;
    QCheckBox* musicFirst_ = nullptr;
    QCheckBox* wings_ = nullptr;
    QComboBox* left_ = nullptr;
    QComboBox* right_ = nullptr;
    QCheckBox* watchLog_ = nullptr;
    QLabel* source_ = nullptr;
    QCheckBox* lyrics_ = nullptr;
    QPushButton* clearCache_ = nullptr;
};

#pragma once

// The music section of the open island: the large artwork (a click opens the
// playing application) beside the title, the artist and album line and the
// source badge, or the lyrics panel in their place; under them the seek bar
// with both times; and the controls row: shuffle, the transport buttons in
// the largest size that fits, repeat and the lyrics switch. "Nothing
// playing" while there is no track.
//
// The lyrics switch loads lyrics for the current track (and again for every
// new track while it is on) and resets the lyrics service when it goes off
// or the view goes away. While the lyrics panel asks whether lyrics may be
// looked up online, the question has the column to itself: the seek bar and
// the controls row come back once it is answered.

// Qt first: the moc cannot read the standard headers our headers bring in before it.
#include <QWidget>

#include "IslandCore/Music/MusicViewSupport.h"

#include <optional>
#include <string>

struct MusicViewContext;
class ArtworkView;
class ElidedLabel;
class EmptyStateView;
class LyricsPanel;
class MarqueeText;
class ModeButton;
class MusicChangeWatcher;
class PlaybackProgress;
class QHBoxLayout;
class QPushButton;
class SourceBadge;
class TransportControls;

class MusicFullView : public QWidget {
    Q_OBJECT

public:
    explicit MusicFullView(MusicViewContext& context, QWidget* parent = nullptr);
    ~MusicFullView() override;

    bool showsEmptyState() const;
    MarqueeText* title() const { return title_; }
    QString subtitle() const;
    SourceBadge* badge() const { return badge_; }
    PlaybackProgress* progress() const { return progress_; }
    TransportControls* transport() const { return transport_; }
    ModeButton* shuffleButton() const { return shuffle_; }
    ModeButton* repeatButton() const { return repeat_; }
    ModeButton* lyricsButton() const { return lyricsSwitch_; }
    LyricsPanel* lyricsPanel() const { return lyricsPanel_; }
    bool showsLyrics() const { return showLyrics_; }
    void setShowLyrics(bool show);
    void openPlayingApp();

    void refresh();

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    void placeTransport();

    MusicViewContext& context_;
    MusicChangeWatcher* watcher_;
    EmptyStateView* empty_;
    QWidget* content_;
    QWidget* artworkButton_;
    ArtworkView* artwork_;
    QWidget* titleBlock_;
    MarqueeText* title_;
    ElidedLabel* subtitle_;
    SourceBadge* badge_;
    LyricsPanel* lyricsPanel_ = nullptr;
    QWidget* lyricsHolder_;
    PlaybackProgress* progress_;
    QWidget* controls_;
    QHBoxLayout* controlsRow_;
    ModeButton* shuffle_;
    ModeButton* repeat_;
    ModeButton* lyricsSwitch_;
    TransportControls* transport_ = nullptr;
    bool showLyrics_ = false;
    std::optional<std::string> trackKey_;
};

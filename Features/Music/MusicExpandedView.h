#pragma once

// The music peek of the expanded island: a small artwork tile, the title
// (scrolling when long) and the artist, the small transport buttons, and
// under them the seek bar with the elapsed and remaining times when the
// track has a length. "Nothing playing" while there is no track.
//
// In a view too short for the seek bar under the whole row (the tab row
// inside the island), the bar moves up under the title, between the artwork
// and the buttons, and the artist line gives way to it if need be.

#include <QWidget>

struct MusicViewContext;
class ArtworkView;
class ElidedLabel;
class EmptyStateView;
class MarqueeText;
class MusicChangeWatcher;
class PlaybackProgress;
class QVBoxLayout;
class TransportControls;

class MusicExpandedView : public QWidget {
    Q_OBJECT

public:
    explicit MusicExpandedView(MusicViewContext& context, QWidget* parent = nullptr);

    bool showsEmptyState() const;
    MarqueeText* title() const { return title_; }
    QString artist() const;
    TransportControls* transport() const { return transport_; }
    PlaybackProgress* progress() const { return progress_; }
    ArtworkView* artwork() const { return artwork_; }

    void refresh();
    // The artwork and the artist line give way in a short view (fitHeight).
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    MusicViewContext& context_;
    MusicChangeWatcher* watcher_;
    EmptyStateView* empty_;
    QWidget* content_;
    ArtworkView* artwork_;
    MarqueeText* title_;
    ElidedLabel* artist_;
    TransportControls* transport_;
    PlaybackProgress* progress_;
    QVBoxLayout* column_;  // the row, then the seek bar under it
    QVBoxLayout* titles_;  // the title and artist, and the seek bar in a short view
    bool progressWanted_ = false;
};

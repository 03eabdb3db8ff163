#pragma once

// The music peek of the expanded island: a small artwork tile, the title
// (scrolling when long) and the artist, the small transport buttons, and
// under them the seek bar with the elapsed and remaining times when the
// track has a length. "Nothing playing" while there is no track.

#include <QWidget>

struct MusicViewContext;
class ArtworkView;
class ElidedLabel;
class EmptyStateView;
class MarqueeText;
class MusicChangeWatcher;
class PlaybackProgress;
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
    // The artwork and the progress line give way in a short view (fitHeight).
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
    bool progressWanted_ = false;
};

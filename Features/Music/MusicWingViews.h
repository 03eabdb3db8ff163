#pragma once

// The two sides of the media wing beside the notch. Each follows the
// now-playing service and the user's wing choices by itself, so a new choice,
// new artwork or a new playback state shows without posting the wing again.
//   left:  the artwork, the playing application's icon (the placeholder tile
//          when it is not known), or nothing; smaller in a wing lower than
//          28 points, so that it keeps 2 points above and below
//   right: equalizer bars (following the live levels), the elapsed time
//          counting once a second (a WingText, so that it keeps clear of
//          the activity dots, in a wing sized for "9:59:59"), the video
//          symbol for video, or nothing

// Qt first: the moc cannot read the standard headers our headers bring in before it.
#include <QTimer>
#include <QWidget>

#include "IslandCore/Music/MusicViewSupport.h"

#include <memory>

struct MusicViewContext;
class ArtworkView;
class EqualizerBars;
class MusicChangeWatcher;
class QLabel;
class SymbolView;
class WingText;

class MusicLeftWingView : public QWidget {
    Q_OBJECT

public:
    explicit MusicLeftWingView(std::shared_ptr<MusicViewContext> context, QWidget* parent = nullptr);

    MusicViewSupport::LeftWingShows shows() const { return shows_; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::shared_ptr<MusicViewContext> context_;
    MusicChangeWatcher* watcher_;
    MusicViewSupport::LeftWingShows shows_ = MusicViewSupport::LeftWingShows::nothing;
    ArtworkView* artwork_;
    QLabel* icon_;
};

class MusicRightWingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int clockInterval = 1000;  // ms

    explicit MusicRightWingView(std::shared_ptr<MusicViewContext> context, QWidget* parent = nullptr);

    const MusicViewSupport::RightWing& shown() const { return shown_; }
    EqualizerBars* bars() const { return bars_; }
    QString elapsedText() const;
    bool clockRunning() const { return clock_.isActive(); }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::shared_ptr<MusicViewContext> context_;
    MusicChangeWatcher* watcher_;
    MusicViewSupport::RightWing shown_;
    EqualizerBars* bars_;
    SymbolView* video_;
    WingText* elapsed_;
    QTimer clock_;
};

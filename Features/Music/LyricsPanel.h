#pragma once

// The lyrics area of the full music view. By the lyrics service's state: a
// searching message, the consent prompt, "No lyrics for this song", a failure
// with "Try again", plain lyrics in a scrolling text, or synced lyrics as a
// window of three lines (previous, current, next) that follows the playback
// position, with the timing controls beside it; a move to another line fades
// the lines over in 0.25 s unless motion is reduced. It starts and stops
// nothing: loading and resetting are the full view's.

// Qt first: the moc cannot read the standard headers our headers bring in before it.
#include <QTimer>
#include <QWidget>

#include "IslandCore/Music/MusicViewSupport.h"
#include "Platform/Cancellable.h"

#include <array>

struct MusicViewContext;
class ElidedLabel;
class LyricsService;
class MusicChangeWatcher;
class QLabel;
class QVBoxLayout;

class LyricsPanel : public QWidget {
    Q_OBJECT

public:
    enum class Shows { message, consent, unavailable, failed, plain, synced };

    static constexpr int clockInterval = 250;  // ms, at most four updates a second
    static constexpr int lineFadeMilliseconds = 250;

    LyricsPanel(MusicViewContext& context, LyricsService& lyrics, QWidget* parent = nullptr);

    Shows shows() const { return shows_; }
    // The texts of every label and button shown, in order (for tests).
    QStringList shownTexts() const;
    // Synced: the three lines and the offset text.
    std::array<QString, 3> lineTexts() const;
    // Whether the lines are fading over to another line now.
    bool linesFading() const;
    QString offsetText() const;
    bool clockRunning() const { return clock_.isActive(); }
    // Clicks the button with this text (for tests); false when there is none.
    bool click(const QString& text);
    // Recomputes the synced lines now.
    void tick();

private:
    void rebuild();
    void clear();
    QWidget* message(const QString& text, const char* symbol);
    void addButtons(QLayout* row, std::initializer_list<std::pair<const char*, std::function<void()>>> buttons);

    MusicViewContext& context_;
    LyricsService& lyrics_;
    MusicChangeWatcher* watcher_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    Shows shows_ = Shows::message;
    std::array<ElidedLabel*, 3> lines_{};
    QLabel* offset_ = nullptr;
    std::optional<size_t> index_;
    bool linesShown_ = false;  // the lines show `index_`
    QTimer clock_;
    Cancellables subscriptions_;
};

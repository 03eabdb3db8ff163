#pragma once

// What the music views read and drive: the now-playing service, the settings,
// the lyrics service (the full view's panel), the clock the views draw at and
// the way to open the playing application. The section's factory fills it
// from the services the application gives it; tests give their own.

// Qt first: the moc cannot read the standard headers our headers bring in before it.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/DesktopEntry.h"
#include "Platform/Cancellable.h"
#include "Platform/Publisher.h"
#include "UI/LabelSupport.h"

#include <functional>
#include <optional>
#include <vector>

class LiveEqualizer;
class LyricsService;
class NowPlayingService;
class SettingsStore;
class Workspace;

// The application's music services and the desktop's applications, as the
// section's views use them.
struct MusicViewServices {
    NowPlayingService& nowPlaying;
    LyricsService& lyrics;
    LiveEqualizer& equalizer;
    Workspace& workspace;
};

struct MusicViewContext {
    NowPlayingService& service;
    SettingsStore& settings;
    LyricsService* lyrics = nullptr;  // none: the lyrics switch has nothing to show
    std::function<Date()> now;
    std::function<Calendar()> calendar;  // the day watch time counts for
    std::function<void()> openPlayingApp;
    // The desktop entry of the playing application (its name and icon); none when it is not known.
    std::function<std::optional<DesktopEntry>()> playingApp;
    // The desktop asks for reduced motion: lines and pictures change without fading.
    bool reduceMotion = false;
    LiveEqualizer* equalizer = nullptr;  // none: the equalizer bars only pulse

    // Those services, the shared settings, the main queue's clock and the desktop's opener.
    static MusicViewContext standard(const MusicViewServices& services);
};

// Calls `changed` once on the next turn of the event loop after any number
// of changes announced by the publishers it watches, so a view redraws from
// the stored values (a published value is announced before it is stored).
class MusicChangeWatcher : public QObject {
    Q_OBJECT

public:
    MusicChangeWatcher(QObject* owner, std::function<void()> changed);

    template <typename T>
    void watch(const Publisher<T>& publisher) {
        publisher.dropFirst().sink([this](const T&) { schedule(); }).store(subscriptions_);
    }
    // Every published value of the now-playing service.
    void watchService(const NowPlayingService& service);
    bool isPending() const { return pending_; }

private:
    void schedule();

    std::function<void()> changed_;
    bool pending_ = false;
    Cancellables subscriptions_;
};

struct RGB;
class EmptyStateView;
class QLabel;
class QWidget;

namespace MusicViewText {
using LabelSupport::localized;
using LabelSupport::text;
// The glow colour of the artwork as a Qt colour.
QColor color(const RGB& rgb);
// A label in the font and colour.
inline QLabel* label(const QFont& font, const QColor& color, QWidget* parent) {
    return LabelSupport::makeLabel(font, color, parent);
}
// "Nothing playing", the placeholder of the expanded and full views.
EmptyStateView* emptyState(QWidget* parent);
}  // namespace MusicViewText

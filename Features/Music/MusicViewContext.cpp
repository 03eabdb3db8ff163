#include "Features/Music/MusicViewContext.h"

#include "IslandCore/Music/ArtworkColorSupport.h"
#include "Platform/MainQueue.h"
#include "Platform/SystemCalendar.h"
#include "Platform/Workspace.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"

#include "UI/Components/EmptyStateView.h"

#include <QLabel>
#include <QMetaObject>

namespace {

std::optional<DesktopEntry> playingEntry(const NowPlayingService& service, Workspace& workspace) {
    const auto& snapshot = service.snapshot().value();
    if (!snapshot || !snapshot->sourceBundleID()) return std::nullopt;
    return workspace.application(*snapshot->sourceBundleID());
}

}  // namespace

MusicViewContext MusicViewContext::standard(const MusicViewServices& services) {
    NowPlayingService* playing = &services.nowPlaying;
    Workspace* workspace = &services.workspace;
    MusicViewContext context{services.nowPlaying,
                             SettingsStore::shared(),
                             &services.lyrics,
                             [] { return MainQueue::shared().now(); },
                             [] { return SystemCalendar::current(); },
                             [playing, workspace] {
                                 // The player's desktop entry, started through the desktop (an
                                 // application that runs already comes to the front).
                                 if (auto entry = playingEntry(*playing, *workspace))
                                     workspace->launchApplication(*entry);
                             },
                             [playing, workspace] { return playingEntry(*playing, *workspace); }};
    context.equalizer = &services.equalizer;
    return context;
}

MusicChangeWatcher::MusicChangeWatcher(QObject* owner, std::function<void()> changed)
    : QObject(owner), changed_(std::move(changed)) {}

void MusicChangeWatcher::watchService(const NowPlayingService& service) {
    watch(service.snapshot().publisher());
    watch(service.artwork().publisher());
    watch(service.glowColor().publisher());
    watch(service.source().publisher());
    watch(service.mediaKind().publisher());
    watch(service.isPictureInPicture().publisher());
    watch(service.watchLog().publisher());
}

void MusicChangeWatcher::schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            if (changed_) changed_();
        },
        Qt::QueuedConnection);
}

namespace MusicViewText {

QColor color(const RGB& rgb) { return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b)); }

EmptyStateView* emptyState(QWidget* parent) {
    return new EmptyStateView("music.note", localized("Nothing playing"),
                              localized("Your music and playback controls appear here"), parent);
}

}  // namespace MusicViewText

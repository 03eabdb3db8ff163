#pragma once

// Player notifications from MPRIS: every player on the session bus
// (org.mpris.MediaPlayer2.*), watched on a thread of its own with sd-bus.
//
// When a player's properties change (a PropertiesChanged signal for any of
// its org.mpris.MediaPlayer2 interfaces) its state is read and delivered:
//   "Player State"      PlaybackStatus
//   "Name"              xesam:title
//   "Artist"            xesam:artist, joined by ", "
//   "Album"             xesam:album
//   "Total Time"        mpris:length / 1000 (microseconds to milliseconds)
//   "Playback Position" Position / 10^6 (seconds)
//   "Track ID"          mpris:trackid
// from the Source {bus name, DesktopEntry, else the name's last part}. A
// player that leaves the bus is delivered as "Stopped". When observing
// starts, each player present is delivered once, the playing ones last.
//
// Without a session bus nothing is delivered; the failure is logged once.

#include "Platform/PlayerNotificationSource.h"

#include <functional>
#include <string>

class MprisNotificationSource final : public PlayerNotificationSource {
public:
    using Post = std::function<void(std::function<void()>)>;

    // `postToMain` hands work to the main queue. An empty `busAddress` means
    // the user's session bus ($DBUS_SESSION_BUS_ADDRESS).
    explicit MprisNotificationSource(Post postToMain, std::string busAddress = {});

    Cancellable observe(Handler handler) override;

    // The application id a bus name stands for when the player names no
    // desktop entry: the part after "org.mpris.MediaPlayer2.", without an
    // ".instance<N>" suffix of a second running copy.
    static std::string applicationIDForBusName(const std::string& busName);

private:
    Post post_;
    std::string address_;
};

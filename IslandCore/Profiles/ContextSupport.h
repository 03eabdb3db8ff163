#pragma once

// How the context sampler turns what its sources report into the facts of
// a context snapshot.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Music/MediaKind.h"

#include <string>
#include <vector>

namespace ContextSupport {

// Some event that is not all-day has start <= now < end.
bool eventInProgress(const std::vector<AgendaEvent>& events, Date now);
// Some event that is not all-day and has not ended starts within
// (now - 120 s, now + lead]: a meeting that began less than two minutes ago
// still counts as starting soon.
bool eventSoon(const std::vector<AgendaEvent>& events, Date now, double leadSeconds);

// Video plays when the source's kind is video and it is playing; audio for
// every other kind.
bool videoPlaying(MediaKind kind, bool playing);
bool audioPlaying(MediaKind kind, bool playing);

// Some screen whose connector is not the machine's own panel (eDP, LVDS, DSI).
bool externalDisplay(const std::vector<std::string>& connectorNames);

}  // namespace ContextSupport

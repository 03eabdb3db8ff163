#include "IslandCore/Profiles/ContextSupport.h"

#include "IslandCore/Calendar/CalendarSupport.h"
#include "IslandCore/Utilities/KeepAwakeSupport.h"

namespace ContextSupport {

bool eventInProgress(const std::vector<AgendaEvent>& events, Date now) {
    for (const AgendaEvent& event : CalendarSupport::upcoming(events, now))
        if (event.start <= now && now < event.end) return true;
    return false;
}

bool eventSoon(const std::vector<AgendaEvent>& events, Date now, double leadSeconds) {
    for (const AgendaEvent& event : CalendarSupport::upcoming(events, now)) {
        const double until = event.start.secondsSince(now);
        if (until > -120 && until <= leadSeconds) return true;
    }
    return false;
}

bool videoPlaying(MediaKind kind, bool playing) { return playing && kind == MediaKind::video; }
bool audioPlaying(MediaKind kind, bool playing) { return playing && kind != MediaKind::video; }

bool externalDisplay(const std::vector<std::string>& connectorNames) {
    for (const std::string& name : connectorNames)
        if (!KeepAwakeSupport::isBuiltInConnector(name)) return true;
    return false;
}

}  // namespace ContextSupport

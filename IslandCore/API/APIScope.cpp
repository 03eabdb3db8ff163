#include "IslandCore/API/APIScope.h"

namespace APIScopeSupport {

std::pair<std::string_view, std::string_view> describe(APIScope scope) {
    switch (scope) {
    case APIScope::activities: return {"rectangle.badge.plus", "Show its own live activities in the island"};
    case APIScope::alerts: return {"bell", "Show short alerts"};
    case APIScope::island: return {"rectangle.topthird.inset.filled", "Open and close the island, switch sections"};
    case APIScope::media: return {"playpause", "Play, pause, skip and seek music"};
    case APIScope::nowPlaying: return {"music.note", "See what's playing (title, artist, position)"};
    case APIScope::shelf: return {"tray.and.arrow.down", "Add files, text and links to your shelf"};
    case APIScope::events:
        return {"dot.radiowaves.left.and.right",
                "Know when the island opens or closes, and when you click its activities"};
    }
    return {};
}

}  // namespace APIScopeSupport

#pragma once

// The music section's views for the island: the expanded and full views from
// the section's view factory, and the two sides of the media wing.

#include <functional>

class FeatureRegistry;
struct MusicViewServices;

namespace MusicSectionViews {

// Gives the registry the view factory of "music" and registers the wing
// renderers "music.left" and "music.right", all over these services; App/
// calls it once at start-up. `reduceMotion` asks the desktop whether to leave
// out the fades; it is asked each time a view is made, so it must answer at
// once.
void registerViews(FeatureRegistry& registry, const MusicViewServices& services,
                   std::function<bool()> reduceMotion = nullptr);

}  // namespace MusicSectionViews

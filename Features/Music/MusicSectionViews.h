#pragma once

// The music section's views for the island: the expanded and full views from
// the section's view factory, and the two sides of the media wing.

#include <functional>

namespace MusicSectionViews {

// Registers the view factory of "music" and the wing renderers "music.left"
// and "music.right"; App/ calls it once at start-up. The views use the
// installed now-playing service (none installed: no views, empty wings).
// `reduceMotion` asks the desktop whether to leave out the fades; it is asked
// each time a view is made, so it must answer at once.
void registerViews(std::function<bool()> reduceMotion = nullptr);

}  // namespace MusicSectionViews

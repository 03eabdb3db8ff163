#pragma once

// Brings one of Korvid's own windows forward, as asking for a window that may
// be open already does (a menu item, another start of Korvid): shown, raised
// and given the keyboard. A hidden window is placed as it is shown
// (OwnWindows); one already on screen is checked as a window shown again is:
// it stays where the user left it while it lies wholly within one screen and
// clear of the island, and is placed anew otherwise, so a window left on a
// screen since unplugged or made smaller comes back whole. Main thread only.
//
//   WindowFront::bring(*window_);

class QWidget;

namespace WindowFront {

// `window` is a top-level widget.
void bring(QWidget& window);

}  // namespace WindowFront

#pragma once

// Lets the island's black show through a scroll area: its frame, viewport,
// content and scroll bars draw no background of their own. The rule keeps to
// widgets inside the window: a menu, tooltip or dialog made under one of the
// rows is a window of its own and keeps its opaque look (a menu with a
// transparent background on a window without an alpha channel shows as a
// black box). Main thread only.
//
//   auto* scroll = new QScrollArea(this);
//   SeeThrough::apply(*scroll);

class QWidget;

namespace SeeThrough {

// Sets the style sheet on `widget` (a scroll area, or any container whose
// children should draw no background).
void apply(QWidget& widget);

}  // namespace SeeThrough

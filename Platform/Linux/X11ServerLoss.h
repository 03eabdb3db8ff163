#pragma once

// What the process does when the X server goes away under its connections.
// Each X11Connection notices the loss on its own; the first report in the
// process logs one line and tells the observer (App/ quits from there), the
// others add nothing. Free of Xlib headers, so App/ can include it beside Qt.

#include <functional>
#include <string_view>

namespace X11ServerLoss {

// Called once per process, on the thread that noticed the loss. It must only
// hand the news on (post it to the main queue). nullptr removes it.
void setObserver(std::function<void()> observer);

// Called by a connection that lost its server (`display` is its name, ":1").
void report(std::string_view display);

}  // namespace X11ServerLoss

#pragma once

// The applications running on the desktop, as desktop-file ids: those that
// show a window, on screen or not (minimised, on another desktop), each
// named by the workspace's application-identity rule. Windows that name no
// application are left out.

#include <set>
#include <string>

class WindowList;
class Workspace;

namespace RunningApplications {

// None when the window list cannot be read.
std::set<std::string> ids(WindowList& windows, Workspace& workspace);

}  // namespace RunningApplications

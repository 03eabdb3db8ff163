#pragma once

// Whether a program holds a key of the whole desktop: a passive grab of the
// key on the root window, as hot keys are held on X11.
//
//   EXPECT_FALSE(XKeyGrabs::isGrabbedAloneByAnotherClient(desktop.client(), XK_Escape));
//
// The header leaves Xlib out (its macros clash with other headers).

struct _XDisplay;

namespace XKeyGrabs {

// True when another client holds a grab of `keysym` on the root window, with
// any modifiers. The probe's own grab exists only while the server is grabbed,
// so no other client ever meets it.
bool isGrabbedByAnotherClient(struct _XDisplay* display, unsigned long keysym);
// The same for the key pressed alone (window managers hold combinations such
// as Alt+Escape of their own).
bool isGrabbedAloneByAnotherClient(struct _XDisplay* display, unsigned long keysym);

}  // namespace XKeyGrabs

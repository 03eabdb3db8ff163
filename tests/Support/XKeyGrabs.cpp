#include "tests/Support/XKeyGrabs.h"

#include <X11/Xlib.h>

namespace {

int accessDenied = 0;
int recordAccessDenied(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) accessDenied = 1;
    return 0;
}

}  // namespace

bool XKeyGrabs::isGrabbedByAnotherClient(Display* display, unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const Window root = DefaultRootWindow(display);
    accessDenied = 0;
    const auto previous = XSetErrorHandler(recordAccessDenied);
    XGrabServer(display);
    XGrabKey(display, code, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool denied = accessDenied != 0;
    if (!denied) XUngrabKey(display, code, AnyModifier, root);
    XUngrabServer(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return denied;
}

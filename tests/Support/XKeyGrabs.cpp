#include "tests/Support/XKeyGrabs.h"

#include <X11/Xlib.h>

namespace {

int accessDenied = 0;
int recordAccessDenied(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) accessDenied = 1;
    return 0;
}

bool isGrabbed(Display* display, unsigned long keysym, unsigned modifiers) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const Window root = DefaultRootWindow(display);
    accessDenied = 0;
    const auto previous = XSetErrorHandler(recordAccessDenied);
    XGrabServer(display);
    XGrabKey(display, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool denied = accessDenied != 0;
    if (!denied) XUngrabKey(display, code, modifiers, root);
    XUngrabServer(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return denied;
}

}  // namespace

bool XKeyGrabs::isGrabbedByAnotherClient(Display* display, unsigned long keysym) {
    return isGrabbed(display, keysym, AnyModifier);
}

bool XKeyGrabs::isGrabbedAloneByAnotherClient(Display* display, unsigned long keysym) {
    return isGrabbed(display, keysym, 0);
}

#pragma once

// Text read from X11 window properties, made valid UTF-8 where it enters:
// any client can set any bytes. A UTF8_STRING (or other 8-bit) property
// keeps its valid sequences and gets U+FFFD for each ill-formed one; a
// STRING property is Latin-1 by the ICCCM, but clients often put UTF-8
// there, so its bytes stay as they are when they already are valid UTF-8.
// A property ends at its first NUL (WM_CLASS separates its two names so).

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace X11Text {

// The bytes of an 8-bit property of type `type` as valid UTF-8 (see above).
std::string decode(std::string_view bytes, bool latin1);

// The text of `name` on `window` when it is an 8-bit property of `type`
// (AnyPropertyType: of any type), at most `maxBytes`; "" when absent.
std::string property(Display* display, Window window, Atom name, Atom type, long maxBytes = 4096);

struct ClassHint {
    std::string instance;
    std::string windowClass;
};
// WM_CLASS of `window`; empty names when it has none.
ClassHint classHint(Display* display, Window window);

}  // namespace X11Text

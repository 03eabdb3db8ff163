#include "Platform/Linux/X11Text.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace X11Text {

std::string decode(std::string_view bytes, bool latin1) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string text = UnicodeText::validUTF8(bytes);
    if (!latin1 || text == bytes) return text;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string property(Display* display, Window window, Atom name, Atom type, long maxBytes) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, name, 0, (maxBytes + 3) / 4, False, type, &actualType, &actualFormat,
                           &count, &remaining, &data) == Success &&
        actualType != None && (type == AnyPropertyType || actualType == type) && actualFormat == 8 && data)
        text = decode(std::string_view(reinterpret_cast<const char*>(data), count), actualType == XA_STRING);
    if (data) XFree(data);
    return text;
}

ClassHint classHint(Display* display, Window window) {
    // WM_CLASS is "instance\0class\0", read whole so that both names go through decode.
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ClassHint hint;
    if (XGetWindowProperty(display, window, XA_WM_CLASS, 0, 1024, False, XA_STRING, &actualType, &actualFormat, &count,
                           &remaining, &data) == Success &&
        actualType == XA_STRING && actualFormat == 8 && data) {
        const std::string_view bytes(reinterpret_cast<const char*>(data), count);
        const auto nul = bytes.find('\0');
        hint.instance = decode(bytes.substr(0, nul), true);
        if (nul != std::string_view::npos) hint.windowClass = decode(bytes.substr(nul + 1), true);
    }
    if (data) XFree(data);
    return hint;
}

}  // namespace X11Text

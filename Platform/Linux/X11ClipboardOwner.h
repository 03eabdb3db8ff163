#pragma once

// The owner of the X11 CLIPBOARD selection, as XFixes selection events tell
// of it on a private connection: every new owner, every new claim by the same
// owner (a new selection time) and every owner that goes away counts as one
// change. A reader notes changes() before it asks the owner for data and
// again after: an equal answer means every answer came from the owner of the
// first moment.
//
// The connection has no event thread: events wait in the connection until
// changes() asks for them, so the program is not woken for them. Any thread;
// calls are serialised by the connection's lock.

#include <cstdint>
#include <memory>

class X11Connection;

class X11ClipboardOwner {
public:
    // None without a reachable display or without the XFixes extension.
    static std::unique_ptr<X11ClipboardOwner> open(const char* displayName = nullptr);
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    // The changes the server has announced since open(), after a round trip:
    // every change made before this call is counted. Once the server is gone
    // the count stays where it was.
    std::uint64_t changes();

private:
    X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase);

    std::unique_ptr<X11Connection> connection_;
    int fixesEventBase_;
    std::uint64_t changes_ = 0;
};

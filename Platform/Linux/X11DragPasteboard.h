#pragma once

// The drag pasteboard on X11: the change count goes up each time some client
// takes ownership of the drag-and-drop selection ("XdndSelection"), which a
// drag source does when a drag begins. Watched through XFixes selection
// events on a private connection; without a display or XFixes the count
// stays 0.

#include "Platform/DragPasteboard.h"

#include <atomic>
#include <memory>

class X11Connection;

class X11DragPasteboard final : public DragPasteboard {
public:
    explicit X11DragPasteboard(const char* displayName = nullptr);
    ~X11DragPasteboard() override;

    std::int64_t changeCount() const override { return count_.load(); }
    // False without a server, and once the server has gone away.
    bool isAvailable() const;

private:
    std::unique_ptr<X11Connection> connection_;
    int fixesEventBase_ = 0;
    std::atomic<std::int64_t> count_{0};
};

#pragma once

// The pointer on X11, asked from the server at each call (XQueryPointer on
// the root window, through a private connection): its position in points
// (the server's pixels divided by `scale`) and whether button 1 is held.
// Without a display the pointer rests at the origin with no button held.

#include "Platform/Pointer.h"

#include <memory>

class X11Connection;

class X11Pointer final : public Pointer {
public:
    explicit X11Pointer(double scale = 1, const char* displayName = nullptr);
    ~X11Pointer() override;

    Point location() const override;
    bool isLeftButtonDown() const override;

    bool isAvailable() const { return connection_ != nullptr; }

private:
    struct State {
        Point location;
        bool leftDown = false;
    };
    State query() const;

    double scale_;
    std::unique_ptr<X11Connection> connection_;
};

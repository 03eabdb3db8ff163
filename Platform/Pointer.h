#pragma once

// Where the pointer is and whether its left button is held, asked at the
// moment of use, wherever the pointer is (over our windows or any other).
// The location is in global points, origin at the top left of the primary
// screen, y downwards.
//
// Backends: X11Pointer (Platform/Linux) in the application, FakePointer in
// tests.

#include "IslandCore/Foundation/Geometry.h"

class Pointer {
public:
    virtual ~Pointer() = default;

    virtual Point location() const = 0;
    virtual bool isLeftButtonDown() const = 0;
};

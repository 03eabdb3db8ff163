#pragma once

// A pointer the test moves and presses by hand.

#include "Platform/Pointer.h"

class FakePointer final : public Pointer {
public:
    Point location() const override { return location_; }
    bool isLeftButtonDown() const override { return leftDown_; }

    void moveTo(Point location) { location_ = location; }
    void setLeftButtonDown(bool down) { leftDown_ = down; }

private:
    Point location_;
    bool leftDown_ = false;
};

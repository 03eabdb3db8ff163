#pragma once

// Holding the whole keyboard and the pointer's buttons and wheel for this
// application, so that nothing else receives them (clean mode). Pointer
// motion is not held. Either both are held or neither.
//
// Backends: X11InputGrab (Platform/Linux, its own X connection) in the
// application, FakeInputGrab in tests. Events arrive on the main queue.

#include <cstdint>
#include <functional>

class InputGrab {
public:
    struct Event {
        enum class Kind { keyDown, keyUp, flagsChanged, mouseDown, mouseUp, scroll };
        Kind kind = Kind::keyDown;
        int64_t keyCode = -1;  // positional key code of a key event; -1 when the key has none
        bool isRepeat = false;  // a key down while the key was already down
    };

    virtual ~InputGrab() = default;

    // Takes the keyboard and the pointer and starts delivering what they do to
    // `onEvent`. False (and nothing held) when either cannot be taken.
    virtual bool grab(std::function<void(const Event&)> onEvent) = 0;
    // Lets go of both; nothing is delivered afterwards.
    virtual void release() = 0;
};

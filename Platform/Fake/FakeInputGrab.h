#pragma once

// An input grab the test drives: grab() succeeds unless a device is refused
// (a refused pointer lets the keyboard go again, as the real one does), and
// send() delivers an event while held.

#include "Platform/InputGrab.h"

class FakeInputGrab final : public InputGrab {
public:
    bool grab(std::function<void(const Event&)> onEvent) override {
        ++grabs;
        if (refuseKeyboard) return false;
        keyboardHeld = true;
        if (refusePointer) {
            keyboardHeld = false;  // both or neither
            return false;
        }
        pointerHeld = true;
        onEvent_ = std::move(onEvent);
        return true;
    }
    void release() override {
        ++releases;
        keyboardHeld = pointerHeld = false;
        onEvent_ = nullptr;
    }

    // Delivers `event` when the grab is held; false otherwise.
    bool send(const Event& event) {
        if (!onEvent_) return false;
        auto deliver = onEvent_;
        deliver(event);
        return true;
    }
    bool key(Event::Kind kind, int64_t keyCode, bool repeat = false) { return send(Event{kind, keyCode, repeat}); }
    bool isHeld() const { return keyboardHeld && pointerHeld; }

    bool refuseKeyboard = false;
    bool refusePointer = false;
    bool keyboardHeld = false;
    bool pointerHeld = false;
    int grabs = 0;
    int releases = 0;

private:
    std::function<void(const Event&)> onEvent_;
};

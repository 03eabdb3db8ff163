#pragma once

// Keeps the island open while a text field has the keyboard focus: take() on
// focus in, release() on focus out and when the view goes away. Holds at most
// one textInput close blocker; the destructor lets go of it.
//
//   void focusInEvent(QFocusEvent* e) override { QLineEdit::focusInEvent(e); hold_.take(); }
//   void focusOutEvent(QFocusEvent* e) override { QLineEdit::focusOutEvent(e); hold_.release(); }

#include "Services/Island/IslandInteraction.h"

class TextInputHold {
public:
    TextInputHold() = default;
    ~TextInputHold() { release(); }
    TextInputHold(const TextInputHold&) = delete;
    TextInputHold& operator=(const TextInputHold&) = delete;

    void take() {
        if (held_) return;
        held_ = true;
        IslandInteraction::shared().begin(CloseBlocker::textInput);
    }
    void release() {
        if (!held_) return;
        held_ = false;
        IslandInteraction::shared().end(CloseBlocker::textInput);
    }
    bool isHeld() const { return held_; }

private:
    bool held_ = false;
};

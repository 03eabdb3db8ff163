#pragma once

// Paste keystrokes on X11 through the XTEST extension, on a private
// connection. The chord is typed on the key that types "v" in the current
// keymap (so a Dvorak layout pastes too); modifier keys the user still holds
// are released first and pressed again afterwards, so the window sees exactly
// the chord. The focused window is the input focus's top-level client (the
// nearest ancestor with a WM_CLASS), ours when its _NET_WM_PID is this process.
//
// Without a display or without XTEST nothing is trusted and nothing is posted.

#include "Platform/PasteKeystrokes.h"

#include <memory>

class X11Connection;

class X11PasteKeystrokes final : public PasteKeystrokes {
public:
    explicit X11PasteKeystrokes(const char* displayName = nullptr);
    ~X11PasteKeystrokes() override;

    bool isTrusted() override { return trusted_; }
    std::optional<FocusedWindow> focusedWindow() override;
    bool post(PasteChord chord) override;

private:
    std::unique_ptr<X11Connection> connection_;
    bool trusted_ = false;
};

#pragma once

#include "Platform/PasteKeystrokes.h"

#include <vector>

class FakePasteKeystrokes final : public PasteKeystrokes {
public:
    bool isTrusted() override { return trusted; }
    std::optional<FocusedWindow> focusedWindow() override { return focused; }
    bool post(PasteChord chord) override {
        posted.push_back(chord);
        return true;
    }

    bool trusted = true;
    std::optional<FocusedWindow> focused = FocusedWindow{false, "gedit", "Gedit"};
    std::vector<PasteChord> posted;
};

#pragma once

// The desktop's wish for reduced motion while Korvid runs: KDE's
// AnimationDurationFactor, read when made; GNOME's enable-animations, asked
// through `gsettings get` (either desktop asking for it is enough); then kept
// current from `gsettings monitor`, so a change of GNOME's setting reaches
// the island's next animation (KDE's is read at launch only). Both gsettings
// are children that answer when they answer: until GNOME's first answer the
// kept one is KDE's, and a change the monitor reports wins over it.
// reduceMotion() is only a read of the kept answer, cheap enough to ask at
// every change of the island. Main thread only.

#include "Platform/LineStreamChild.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DesktopMotionSetting {
public:
    struct Sources {
        // Reads what the desktop says now without waiting for anyone (KDE's file).
        std::function<bool()> read;
        // Children that ask GNOME's setting and follow it; none: the first answer is kept.
        LineStreamChild::Factory children;
        // The gsettings program; none: the first answer is kept.
        std::optional<std::string> gsettings;
    };

    explicit DesktopMotionSetting(Sources sources);
    ~DesktopMotionSetting();
    DesktopMotionSetting(const DesktopMotionSetting&) = delete;
    DesktopMotionSetting& operator=(const DesktopMotionSetting&) = delete;

    // The desktop's own sources on the main queue's children.
    static Sources desktop(LineStreamChild::Factory children);

    // Stops following the desktop (its gsettings children end); the kept
    // answer stays. The quit calls it, so a quit that ends the process without
    // unwinding main() stops the child too; destruction does the same.
    void stop();

    bool reduceMotion() const { return reduceMotion_; }
    // What the island and the views are given: asks this object at each call.
    std::function<bool()> source() const {
        return [this] { return reduceMotion(); };
    }

private:
    Sources sources_;
    bool reduceMotion_ = false;
    // Whether the monitor reported a change, which a later first answer must not undo.
    bool changed_ = false;
    std::unique_ptr<LineStreamChild> query_;
    std::unique_ptr<LineStreamChild> monitor_;
};

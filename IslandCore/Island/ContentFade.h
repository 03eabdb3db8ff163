#pragma once

// How the island's content moves to a new opacity: at once, or with an ease
// of the given length. The controller sets it just before the opacity.
struct ContentFade {
    enum class Curve { none, easeIn, easeOut };

    Curve curve = Curve::none;
    double duration = 0;

    static ContentFade immediate() { return {}; }
    static ContentFade easeIn(double seconds) { return {Curve::easeIn, seconds}; }
    static ContentFade easeOut(double seconds) { return {Curve::easeOut, seconds}; }

    friend bool operator==(const ContentFade&, const ContentFade&) = default;
};

#pragma once

// Korvid's own saves under way, counted for the quit's watchdog
// (App/TerminationSignals): its limit bounds only the time a quit spends on
// anything else (waiting on another program, or held inside a library), and
// a save under way is let finish however long the limit has passed. Only the
// quit's ceiling, counted from the signal, cuts a save that never ends (the
// file it was replacing stays as it was, since every write is atomic). A save
// is under way while a Scope of it lives: AtomicFile::write holds one for each
// file it replaces, AppPaths::writeJSON for the encoding before it, and a
// store that saves on a thread of its own holds one from the moment a save is
// handed over until it has run, or failed (StoreSaver). One kind of work that
// writes no file counts as well: the clipboard reader's close hearing out a
// transfer it drains while its owner keeps sending (X11ClipboardOwner's
// destruction, in the quit's last step as main's objects go), for cutting it
// short leaves that owner to die on the X error of a window gone, and the
// user's copy with it; the close waiting for a silent owner's answer does not.
// Any thread.
//
//   OwnSaves::Scope saving;          // Korvid's own writing, from here …
//   AtomicFile::write(file, bytes);  // … to the end of the scope

#include <cstdint>

namespace OwnSaves {

class Scope {
public:
    Scope();
    ~Scope();
    Scope(Scope&& other) noexcept;
    Scope& operator=(Scope&& other) noexcept;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Ends the scope's save now rather than at its destruction.
    void end();

private:
    bool active_ = true;
};

// How many saves are under way.
int underWay();

// The time, in nanoseconds of CLOCK_MONOTONIC, during which at least one save
// was under way, from the start of the process until `now` (a reading of
// CLOCK_MONOTONIC not before the last call's).
std::int64_t busyNanoseconds(std::int64_t now);

// CLOCK_MONOTONIC now, in nanoseconds.
std::int64_t monotonicNanoseconds();

}  // namespace OwnSaves

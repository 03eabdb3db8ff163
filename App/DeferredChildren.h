#pragma once

// Children the island's first frame does not need (countwell's watch, the
// now-playing host, the follower of the desktop's animation setting) start
// once the island's window is up, so that none of them competes with the
// start for the processor. Their services start them as ever, through the
// factory this gives: until open() a start is only noted (a program that is
// not there is refused at once all the same), lines sent meanwhile wait for
// the child, and the service sees what it sees of a child that has not
// answered yet. open() starts the noted children in the order they were
// started; from then on children start at once, and at the latest they all
// start `latest` seconds after this object was made (an island that never
// shows, without a screen, holds nothing back for long). A noted start that
// fails when it is made is reported as the child's exit, with status -1.
// Main thread only.

#include "Platform/LineStreamChild.h"
#include "Platform/WorkItem.h"

#include <memory>

class MainQueue;

class DeferredChildren {
public:
    DeferredChildren(MainQueue& queue, double latest);
    ~DeferredChildren();
    DeferredChildren(const DeferredChildren&) = delete;
    DeferredChildren& operator=(const DeferredChildren&) = delete;

    // Children of `children` whose start waits for open().
    LineStreamChild::Factory factory(LineStreamChild::Factory children);

    // Starts the children noted so far; later ones start at once. Only the
    // first call does anything.
    void open();
    bool isOpen() const;

private:
    struct State;
    class Child;
    std::shared_ptr<State> state_;
    WorkItem latest_;
};

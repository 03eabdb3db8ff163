#pragma once

// Makes this process the reaper of its orphaned descendants while it lives:
// what a process under test leaves behind becomes a child of the test, so
// the test can wait for it and see how it ended.

#include <sys/prctl.h>

class OrphanReaper {
public:
    OrphanReaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphanReaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    OrphanReaper(const OrphanReaper&) = delete;
    OrphanReaper& operator=(const OrphanReaper&) = delete;
};

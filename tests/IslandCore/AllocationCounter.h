#pragma once

// Counts the calls of the global operator new on this thread while an
// AllocationCounter exists (the test binary replaces operator new).

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int count() const;
};

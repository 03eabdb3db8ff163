#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int gDepth = 0;
thread_local int gCount = 0;
}  // namespace

AllocationCounter::AllocationCounter() {
    if (gDepth++ == 0) gCount = 0;
}
AllocationCounter::~AllocationCounter() { --gDepth; }
int AllocationCounter::count() const { return gCount; }

void* operator new(std::size_t size) {
    if (gDepth > 0) ++gCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gDepth > 0) ++gCount;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

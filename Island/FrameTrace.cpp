#include "Island/FrameTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace FrameTrace {

void mark() {
    // Opened once, on the first frame, and kept open for the process.
    static FILE* const file = [] {
        const char* path = std::getenv(kFileVariable);
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (!file) return;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(file, "%.6f\n", now);
    std::fflush(file);
}

}  // namespace FrameTrace

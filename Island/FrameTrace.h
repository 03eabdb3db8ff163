#pragma once

// A trace of the island's drawn animation frames for measuring smoothness:
// when the environment variable KORVID_FRAME_TRACE names a file, every frame
// the canvas paints while its outline moves appends one line with the
// monotonic time in seconds. Without the variable nothing is written.
// Main thread only.

namespace FrameTrace {

inline constexpr const char* kFileVariable = "KORVID_FRAME_TRACE";

void mark();

}  // namespace FrameTrace

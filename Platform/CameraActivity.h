#pragma once

// Whether some process uses a camera (has a video capture node open), and
// a signal when that may have changed. Nothing is recorded: only whether a
// node is open.
//
// Backends: ProcCameraActivity (Platform/Linux: /proc/<pid>/fd links to
// /dev/video* nodes, looked at again after inotify reports an open or close)
// in the application, FakeCameraActivity in tests. Main queue only; the
// signal is delivered on the main queue.

#include "Platform/Publisher.h"

#include <variant>

class CameraActivity {
public:
    virtual ~CameraActivity() = default;

    virtual bool inUse() = 0;
    virtual Publisher<std::monostate> changed() const = 0;
};

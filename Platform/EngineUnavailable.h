#pragma once

// Thrown by a backend whose engine is loaded when it is first used (the
// shelf's image, PDF, subject and archive engines) when that engine cannot be
// loaded: every call of such a backend throws it instead of answering. The
// cause (the missing or broken file) is logged once by the loader; `what()`
// repeats it for the log of the caller. Callers that run user actions turn it
// into their "not available" message; the text recognizer never throws it
// (it answers "" as when no trained data is installed).

#include <stdexcept>

class EngineUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#pragma once

// Whether Korvid starts when the user logs in, as the session keeps it.
// App/ gives the real one (AutostartLoginItem); unavailable() is the one
// without a session: nothing is enabled and every change fails with a reason.

#include <optional>
#include <string>

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Read from the session each time.
    virtual bool isEnabled() = 0;
    // Registers (true) or unregisters Korvid. Answers the system's description
    // of a failure, or no value on success.
    virtual std::optional<std::string> setEnabled(bool enabled) = 0;

    static LoginItem& unavailable();
};

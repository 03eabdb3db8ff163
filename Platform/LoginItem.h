#pragma once

// Whether Korvid starts when the user logs in, as the session keeps it.
// App/ installs the real one (AutostartLoginItem); without one, nothing is
// enabled and every change fails with a reason.

#include "Platform/SharedInstance.h"

#include <optional>
#include <string>

class LoginItem : public SharedInstance<LoginItem> {
public:
    virtual ~LoginItem() = default;

    // Read from the session each time.
    virtual bool isEnabled() = 0;
    // Registers (true) or unregisters Korvid. Answers the system's description
    // of a failure, or no value on success.
    virtual std::optional<std::string> setEnabled(bool enabled) = 0;

    static LoginItem& unavailable();
};

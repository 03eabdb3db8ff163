#pragma once

// The "Launch at login" switch of the General page over the session's login
// item: it reads the real state when made; a change is one attempt, and a
// failure keeps the system's description and reads the real state again.

#include <optional>
#include <string>

class LoginItem;

class LaunchAtLogin {
public:
    explicit LaunchAtLogin(LoginItem& item);

    bool enabled() const { return enabled_; }
    // The description of the last failed change; cleared by a successful one.
    const std::optional<std::string>& error() const { return error_; }

    void set(bool enabled);

private:
    LoginItem& item_;
    bool enabled_;
    std::optional<std::string> error_;
};

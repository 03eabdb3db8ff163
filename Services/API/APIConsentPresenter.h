#pragma once

// The window seam of the local API's consent questions: the services decide
// what to ask and when it is answered (APIConsent); the views (Features/API)
// show the window. Main thread only.

#include "IslandCore/API/APIScope.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct APIConsentQuestion {
    enum class Kind { access, openApp };
    Kind kind = Kind::access;
    std::string title;
    // access: the name as sent, the caller's executable when known, the
    // scopes as requested (repeats included), the reason when not empty.
    std::string name;
    std::optional<std::string> program;
    std::vector<APIScope> scopes;
    std::optional<std::string> reason;
    // openApp: the client's name, the application the link would open, the link.
    std::string appName;
    std::string target;
    std::string url;
};

class APIConsentPresenter {
public:
    virtual ~APIConsentPresenter() = default;
    // Shows the question in the one consent window. The window calls
    // `answer` with true for its allow button and false for "Don't Allow" or
    // Escape; its allow button starts disabled.
    virtual void show(const APIConsentQuestion& question, std::function<void(bool)> answer) = 0;
    // Enables the allow button of the window on screen.
    virtual void enableAllow() = 0;
    // Closes the window on screen, if any.
    virtual void close() = 0;
};

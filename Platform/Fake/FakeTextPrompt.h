#pragma once

// A text alert that gives the test's answer and records the request.

#include "Platform/TextPrompt.h"

#include <functional>
#include <vector>

class FakeTextPrompt final : public TextPrompt {
public:
    std::optional<std::string> ask(const Request& request) override {
        requests.push_back(request);
        if (whileShown) whileShown();
        return answer;
    }

    std::optional<std::string> answer;  // none: cancelled
    std::function<void()> whileShown;
    std::vector<Request> requests;
};

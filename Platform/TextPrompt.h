#pragma once

// A modal alert that asks for one line of text.
//
// Backends: QtTextPrompt (Platform/Qt) in the application, FakeTextPrompt in
// tests. Main thread only.

#include <optional>
#include <string>

class TextPrompt {
public:
    struct Request {
        std::string message;  // the alert's bold text
        std::string informative;  // the explanation below it
        std::string initialText;  // what the field holds at first
        std::string acceptTitle;  // the default button
        std::string cancelTitle;
    };

    virtual ~TextPrompt() = default;

    // The field's text when the default button ended the alert (it may be
    // empty), none when it was cancelled.
    virtual std::optional<std::string> ask(const Request& request) = 0;
};

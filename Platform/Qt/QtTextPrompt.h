#pragma once

// A modal alert with a bold message, an explanation, one text field of 260
// by 24 points and two buttons (the accepting one is the default).

#include "Platform/TextPrompt.h"

#include <memory>

class QDialog;

class QtTextPrompt final : public TextPrompt {
public:
    std::optional<std::string> ask(const Request& request) override;

    // The alert of `request`, not yet shown; its field is the child named "field".
    static std::unique_ptr<QDialog> makeDialog(const Request& request);
};

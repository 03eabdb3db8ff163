#pragma once

// File types from the shared MIME database (QMimeDatabase), by extension only.

#include "Platform/FileTypes.h"

class QtFileTypes final : public FileTypes {
public:
    std::optional<std::string> typeForFileName(std::string_view name) const override;
    bool inherits(std::string_view type, std::string_view ancestor) const override;
};

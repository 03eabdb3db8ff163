#pragma once

#include <string>

// What a view needs to know about one island section: its id, title and symbol.
struct SectionDescriptor {
    std::string id;
    std::string title;
    std::string systemImage;

    friend bool operator==(const SectionDescriptor&, const SectionDescriptor&) = default;
};

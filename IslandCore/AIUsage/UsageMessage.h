#pragma once

// One decoded output line of countwell: a snapshot, an error message, its
// version, or the command-line programs it found.

#include "IslandCore/AIUsage/UsageSnapshot.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

struct UsageMessage {
    struct Error {
        std::string message;
        friend bool operator==(const Error&, const Error&) = default;
    };
    struct Version {
        std::string version;
        friend bool operator==(const Version&, const Version&) = default;
    };
    // Tool id → path of its command-line program; no path when not found.
    struct Cli {
        std::map<std::string, std::optional<std::string>> found;
        friend bool operator==(const Cli&, const Cli&) = default;
    };

    std::variant<UsageSnapshot, Error, Version, Cli> value;

    const UsageSnapshot* snapshot() const { return std::get_if<UsageSnapshot>(&value); }
    const Error* error() const { return std::get_if<Error>(&value); }
    const Version* version() const { return std::get_if<Version>(&value); }
    const Cli* cli() const { return std::get_if<Cli>(&value); }

    friend bool operator==(const UsageMessage&, const UsageMessage&) = default;
};

#pragma once

// A D-Bus value read into plain C++ (variants unwrapped), enough to read
// MPRIS properties and metadata.

#include <dbus/dbus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DBusValue {
    enum class Kind { none, boolean, integer, real, string, array, dict };
    Kind kind = Kind::none;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0;
    std::string string;  // strings and object paths
    std::vector<DBusValue> items;
    std::vector<std::pair<std::string, DBusValue>> entries;  // dictionaries with string keys

    static DBusValue read(DBusMessageIter* iter);

    const DBusValue* get(std::string_view key) const;
    std::optional<double> number() const;  // integer or real
    std::optional<std::string> text() const;
};

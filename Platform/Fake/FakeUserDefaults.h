#pragma once

// In-memory user defaults for tests: holds values, and records every write
// so a test can tell what was written and in which order.

#include "Platform/UserDefaults.h"

#include <map>
#include <string>
#include <vector>

class FakeUserDefaults final : public UserDefaults {
public:
    struct Write {
        std::string key;
        std::optional<DefaultsValue> value;  // no value: a removal
    };

    std::optional<DefaultsValue> object(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    // Every set and remove since creation or the last clearWrites(), in order.
    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }

    // Seeds a value without recording a write (the state "found at launch").
    void seed(std::string_view key, DefaultsValue value);

private:
    std::map<std::string, DefaultsValue, std::less<>> values_;
    std::vector<Write> writes_;
};

#pragma once

// The per-user key-value store ("user defaults"). Every value keeps its kind:
// boolean, integer, real, string, data, array or dictionary. Callers read a
// key as an optional value and check its kind themselves.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class DefaultsValue {
public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;

    enum class Kind { boolean, integer, real, string, data, array, dictionary };

    DefaultsValue(bool value) : storage_(value) {}
    DefaultsValue(std::int64_t value) : storage_(value) {}
    DefaultsValue(int value) : storage_(static_cast<std::int64_t>(value)) {}
    DefaultsValue(double value) : storage_(value) {}
    DefaultsValue(std::string value) : storage_(std::move(value)) {}
    DefaultsValue(const char* value) : storage_(std::string(value)) {}
    DefaultsValue(Data value) : storage_(std::move(value)) {}
    DefaultsValue(Array value) : storage_(std::move(value)) {}
    DefaultsValue(Dictionary value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // Each answers a pointer to the value when it is of that kind, else null.
    const bool* boolValue() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* integerValue() const { return std::get_if<std::int64_t>(&storage_); }
    const double* realValue() const { return std::get_if<double>(&storage_); }
    const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
    const Data* dataValue() const { return std::get_if<Data>(&storage_); }
    const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionaryValue() const { return std::get_if<Dictionary>(&storage_); }

    bool isNumber() const { return kind() == Kind::integer || kind() == Kind::real; }

    friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

private:
    std::variant<bool, std::int64_t, double, std::string, Data, Array, Dictionary> storage_;
};

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value stored under the key, or no value when the key is absent.
    virtual std::optional<DefaultsValue> object(std::string_view key) const = 0;
    // Stores the value under the key, replacing what was there; kept across launches.
    virtual void set(std::string_view key, DefaultsValue value) = 0;
    // Removes the key; removing an absent key does nothing.
    virtual void remove(std::string_view key) = 0;
    // Every key present, sorted.
    virtual std::vector<std::string> keys() const = 0;

    bool contains(std::string_view key) const { return object(key).has_value(); }

    // Changes that belong together (a reset of every setting): a domain that
    // writes them to disk writes once for the whole group, when the last
    // group ends. Groups nest.
    class ChangeGroup {
    public:
        explicit ChangeGroup(UserDefaults& defaults) : defaults_(defaults) { defaults_.beginChanges(); }
        ~ChangeGroup() { defaults_.endChanges(); }
        ChangeGroup(const ChangeGroup&) = delete;
        ChangeGroup& operator=(const ChangeGroup&) = delete;

    private:
        UserDefaults& defaults_;
    };

protected:
    virtual void beginChanges() {}
    virtual void endChanges() {}
};

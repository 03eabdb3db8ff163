#pragma once

// An optional value that never changes once made, shared by every copy of
// its holder: copying a SharedValue copies a pointer, never the value. The
// clipboard history holds its entries' texts and file lists this way, so the
// list can be copied for a change, announced and handed to the saver while
// the bytes of a long text stay where they were read.
//
// It reads like std::optional: `if (entry.text)`, `*entry.text`,
// `entry.text->size()`, `entry.text.value_or("")` (a copy: to be avoided
// for long values), comparison with a value, an optional or another
// SharedValue (by value). Assigning a value makes a new shared one.
//
//   SharedValue<std::string> text = std::string(1'000'000, 'x');
//   SharedValue<std::string> same = text;  // same.get() == text.get()

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
class SharedValue {
public:
    SharedValue() = default;
    SharedValue(std::nullopt_t) {}
    SharedValue(T value) : value_(std::make_shared<const T>(std::move(value))) {}
    SharedValue(std::optional<T> value) {
        if (value) value_ = std::make_shared<const T>(std::move(*value));
    }
    // Anything T is made from ("text", an initializer of a list).
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, SharedValue> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> && !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> && std::constructible_from<T, U&&>)
        SharedValue(U&& value)
        : value_(std::make_shared<const T>(std::forward<U>(value))) {}

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    template <typename U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    // Where the shared value lives; null when there is none.
    const T* get() const { return value_.get(); }
    void reset() { value_.reset(); }

    friend bool operator==(const SharedValue& a, const SharedValue& b) {
        if (a.value_ == b.value_) return true;
        return a.value_ && b.value_ && *a.value_ == *b.value_;
    }
    friend bool operator==(const SharedValue& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const SharedValue& a, std::nullopt_t) { return !a; }
    template <typename U>
    requires(!std::same_as<U, SharedValue> && !std::same_as<U, std::optional<T>> && !std::same_as<U, std::nullopt_t> &&
             requires(const T& t, const U& u) {
                 { t == u } -> std::convertible_to<bool>;
             }) friend bool
    operator==(const SharedValue& a, const U& b) {
        return a && *a == b;
    }

private:
    std::shared_ptr<const T> value_;
};

#pragma once

// Failures travel as values: a Result holds either the value or an Error
// whose message is the text shown to the user (for store errors, SQLite's).

#include <string>
#include <utility>
#include <variant>

namespace tallyloom {

struct Error {
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T* operator->() { return &std::get<0>(m_data); }
    const T* operator->() const { return &std::get<0>(m_data); }
    T& operator*() & { return std::get<0>(m_data); }
    const T& operator*() const& { return std::get<0>(m_data); }

    const Error& error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

// Result of an operation that gives nothing but success or an error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

}  // namespace tallyloom

// Inside a function returning a Result or Status: evaluates `expr` (a Result),
// returns its error, or moves its value into `target`.
#define TALLYLOOM_TRY_ASSIGN(target, expr)                          \
    do {                                                            \
        auto tallyloomTryResult = (expr);                           \
        if (!tallyloomTryResult) return tallyloomTryResult.error(); \
        target = std::move(tallyloomTryResult).value();             \
    } while (false)

#pragma once

// One log channel: a subsystem and a category. Messages use the placeholders
// of the unified log: "%{public}s" is written as is, "%{private}s" is written
// as "<private>"; a bare "%s" counts as private and bare numbers ("%d",
// "%f", "%.2f", "%lld") as public. "%%" is a percent sign.
//
//   Log::app().error("Write %{public}s failed: %{public}s", name, description);
//   Log::music().error("helper stderr: %{private}s", text);

#include "Platform/LogSink.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// One value passed to a log call, rendered without the process locale.
class LogArgument {
public:
    LogArgument(std::string_view text) : text_(text), isText_(true) {}
    LogArgument(const std::string& text) : text_(text), isText_(true) {}
    LogArgument(const char* text) : text_(text ? text : "(null)"), isText_(true) {}
    LogArgument(bool value) : text_(value ? "true" : "false"), isText_(false) {}
    template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    LogArgument(I value) : isText_(false) {
        if constexpr (std::is_signed_v<I>)
            setInteger(static_cast<int64_t>(value));
        else
            setUnsigned(static_cast<uint64_t>(value));
    }
    LogArgument(double value) : number_(value), isText_(false), isReal_(true) {}

    bool isText() const { return isText_; }
    // `precision` applies to real numbers only (the ".2" of "%.2f"); -1 means shortest form.
    std::string render(int precision = -1) const;

private:
    void setInteger(int64_t value);
    void setUnsigned(uint64_t value);

    std::string text_;
    double number_ = 0;
    bool isText_ = false;
    bool isReal_ = false;
};

class Logger {
public:
    Logger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    template <typename... A>
    void debug(std::string_view format, const A&... args) const {
        log(LogLevel::debug, format, {LogArgument(args)...});
    }
    template <typename... A>
    void info(std::string_view format, const A&... args) const {
        log(LogLevel::info, format, {LogArgument(args)...});
    }
    template <typename... A>
    void notice(std::string_view format, const A&... args) const {
        log(LogLevel::notice, format, {LogArgument(args)...});
    }
    template <typename... A>
    void error(std::string_view format, const A&... args) const {
        log(LogLevel::error, format, {LogArgument(args)...});
    }
    template <typename... A>
    void fault(std::string_view format, const A&... args) const {
        log(LogLevel::fault, format, {LogArgument(args)...});
    }

    void log(LogLevel level, std::string_view format, std::initializer_list<LogArgument> args) const;

    // Builds the record that log() hands to the current sink.
    LogRecord makeRecord(LogLevel level, std::string_view format, std::initializer_list<LogArgument> args) const;

private:
    std::string subsystem_;
    std::string category_;
};

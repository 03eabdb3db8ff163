#include "Platform/Logger.h"

#include "Platform/Log.h"

#include <charconv>
#include <cmath>
#include <system_error>

std::string_view toString(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
    }
    return "notice";
}

void LogArgument::setInteger(int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_.assign(buf, r.ptr);
}

void LogArgument::setUnsigned(uint64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_.assign(buf, r.ptr);
}

std::string LogArgument::render(int precision) const {
    if (!isReal_) return text_;
    if (std::isnan(number_)) return "nan";
    if (std::isinf(number_)) return number_ > 0 ? "inf" : "-inf";
    char buf[64];
    std::to_chars_result r;
    if (precision >= 0 && std::fabs(number_) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, number_, std::chars_format::fixed, std::min(precision, 17));
    else
        r = std::to_chars(buf, buf + sizeof buf, number_);
    if (r.ec != std::errc()) return "?";
    return std::string(buf, r.ptr);
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

namespace {

constexpr std::string_view kRedacted = "<private>";

bool isConversion(char c) {
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    case 's':
    case 'c':
    case '@':
    case 'p': return true;
    default: return false;
    }
}

}  // namespace

LogRecord Logger::makeRecord(LogLevel level, std::string_view format, std::initializer_list<LogArgument> args) const {
    LogRecord record;
    record.subsystem = subsystem_;
    record.category = category_;
    record.level = level;
    record.format = std::string(format);
    for (const auto& a : args) record.arguments.push_back(a.render());

    std::string& out = record.message;
    auto next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[{privacy}][flags width .precision][length]conversion
        size_t j = i + 1;
        std::string_view privacy;
        if (j < format.size() && format[j] == '{') {
            size_t close = format.find('}', j);
            if (close == std::string_view::npos) break;
            privacy = format.substr(j + 1, close - j - 1);
            j = close + 1;
        }
        int precision = -1;
        while (j < format.size() && std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos) {
            if (format[j] == '.') {
                precision = 0;
                ++j;
                while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                    precision = precision * 10 + (format[j++] - '0');
                continue;
            }
            ++j;
        }
        while (j < format.size() && std::string_view("hlqLjzt").find(format[j]) != std::string_view::npos) ++j;
        if (j >= format.size() || !isConversion(format[j])) {
            // Not a placeholder we understand: keep the text as written.
            out.append(format.substr(i, j - i));
            i = j;
            continue;
        }
        i = j + 1;
        if (next == args.end()) {
            out += "<missing>";
            continue;
        }
        const LogArgument& arg = *next++;
        bool isPrivate;
        if (privacy.find("private") != std::string_view::npos)
            isPrivate = true;
        else if (privacy.find("public") != std::string_view::npos)
            isPrivate = false;
        else
            isPrivate = arg.isText();  // strings are private unless marked public
        out += isPrivate ? std::string(kRedacted) : arg.render(precision);
    }
    return record;
}

void Logger::log(LogLevel level, std::string_view format, std::initializer_list<LogArgument> args) const {
    Log::write(makeRecord(level, format, args));
}

#include "countwell/tallyloom-core/cycle/OutputLine.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace tallyloom::OutputLine {
namespace {

std::mutex& output_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

Json line_of_type(std::string_view type) {
    Json line = Json::object();
    line["schema_version"] = kSchemaVersion;
    line["type"] = std::string(type);
    return line;
}

Json error_line(std::string_view message) {
    Json line = line_of_type("error");
    line["message"] = std::string(message);
    return line;
}

Json version_line(std::string_view core_rev) {
    Json line = line_of_type("version");
    line["bridge"] = std::string(kBridgeVersion);
    line["tallyloom_core_rev"] = std::string(core_rev);
    return line;
}

Json cli_line(const std::array<std::optional<std::string>, 3>& found) {
    static constexpr std::array<const char*, 3> kNames{"claude", "codex", "antigravity"};
    Json members = Json::object();
    for (size_t i = 0; i < kNames.size(); ++i) members[kNames[i]] = found[i] ? Json(*found[i]) : Json(nullptr);
    Json line = line_of_type("cli");
    line["found"] = std::move(members);
    return line;
}

Json source_rows_json(const std::vector<SourceRow>& rows) {
    Json list = Json::array();
    for (const auto& row : rows) {
        Json item = Json::object();
        item["id"] = std::string(toString(row.id));
        item["found"] = row.found;
        item["files"] = row.files;
        list.push_back(std::move(item));
    }
    return list;
}

std::string format_line(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return text;
}

void emit_line_to(int fd, const Json& value) {
    const std::string text = format_line(value);
    std::lock_guard guard(output_lock());
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the reader has gone: the line is lost, nothing else happens
        written += static_cast<size_t>(n);
    }
}

void emit_line(const Json& value) { emit_line_to(STDOUT_FILENO, value); }

}  // namespace tallyloom::OutputLine

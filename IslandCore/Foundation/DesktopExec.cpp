#include "IslandCore/Foundation/DesktopExec.h"

namespace DesktopExec {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> arguments(std::string_view exec) {
    std::vector<std::string> result;
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && isBlank(exec[i])) ++i;
        if (i == exec.size()) break;

        std::string argument;
        bool fieldCode = false;  // the whole argument is one field code
        bool quoted = false;
        size_t start = i;
        while (i < exec.size() && (quoted || !isBlank(exec[i]))) {
            const char c = exec[i];
            if (c == '"') {
                quoted = !quoted;
                ++i;
            } else if (quoted && c == '\\' && i + 1 < exec.size()) {
                argument += exec[i + 1];
                i += 2;
            } else if (!quoted && c == '%' && i + 1 < exec.size()) {
                const char code = exec[i + 1];
                if (code == '%') {
                    argument += '%';
                } else {
                    // Field codes stand alone; one inside an argument is malformed.
                    const bool alone = i == start && (i + 2 == exec.size() || isBlank(exec[i + 2]));
                    if (!alone) return std::nullopt;
                    fieldCode = true;
                }
                i += 2;
            } else {
                argument += c;
                ++i;
            }
        }
        if (quoted) return std::nullopt;
        if (!fieldCode) result.push_back(std::move(argument));
    }
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace DesktopExec

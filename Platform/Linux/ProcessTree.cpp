#include "Platform/Linux/ProcessTree.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace ProcessTree {

std::optional<int64_t> parentOf(int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // "pid (name) state ppid …": the name may hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
    const auto start = stat.find(' ', close + 3);
    if (start == std::string::npos) return std::nullopt;
    int64_t parent = 0;
    const char* first = stat.data() + start + 1;
    const auto [end, error] = std::from_chars(first, stat.data() + stat.size(), parent);
    if (error != std::errc() || end == first) return std::nullopt;
    return parent;
}

bool descendsFrom(int64_t pid, int64_t ancestor) {
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor) return true;
        const auto parent = parentOf(pid);
        if (!parent) return false;
        pid = *parent;
    }
    return pid == ancestor;
}

}  // namespace ProcessTree

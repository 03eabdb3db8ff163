#include "countwell/tallyloom-core/store/ProjectKey.h"

#include "countwell/tallyloom-core/core/Utf8.h"

namespace tallyloom::ProjectKey {

namespace {

std::string_view trimTrailingSeparators(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    return path;
}

}  // namespace

std::string project_key(std::string_view path) {
    std::string_view trimmed = trimTrailingSeparators(path);
    const bool windowsForm = trimmed.size() >= 2 && (trimmed[1] == ':' || (trimmed[0] == '\\' && trimmed[1] == '\\'));
    if (!windowsForm) return std::string(trimmed);
    std::string slashes(trimmed);
    for (char& c : slashes)
        if (c == '/') c = '\\';
    return Utf8::lowercase(slashes);
}

std::string project_name(std::string_view path) {
    std::string_view trimmed = trimTrailingSeparators(path);
    size_t cut = trimmed.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1);
    if (name.empty()) return std::string(path);
    return std::string(name);
}

}  // namespace tallyloom::ProjectKey

#include "IslandCore/Quick/QuickSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace QuickSupport {

std::string fileTitle(const std::filesystem::path& path, const std::optional<std::string>& entryName) {
    if (path.extension() == ".desktop" && entryName && !entryName->empty()) return *entryName;
    std::filesystem::path trimmed = path;
    if (!trimmed.has_filename() && trimmed.has_parent_path()) trimmed = trimmed.parent_path();
    const std::string name = trimmed.filename().string();
    return name.empty() ? path.string() : name;
}

bool move(std::vector<QuickItem>& items, const QuickItem& item, int offset) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) return false;
    const auto index = static_cast<int64_t>(found - items.begin());
    const int64_t target = std::clamp<int64_t>(index + offset, 0, static_cast<int64_t>(items.size()) - 1);
    std::swap(items[static_cast<size_t>(index)], items[static_cast<size_t>(target)]);
    return true;
}

std::optional<std::filesystem::path> userDirectory(std::string_view text, std::string_view key,
                                                   const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#' || !line.starts_with(key) || line.size() <= key.size() ||
            line[key.size()] != '=')
            continue;
        std::string_view value = line.substr(key.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value == "$HOME" || value == "$HOME/") continue;  // the home folder means "not set"
        if (value.starts_with("$HOME/")) {
            found = home / std::string(value.substr(6));
        } else if (value.starts_with("/")) {
            found = std::filesystem::path(std::string(value));
        }
    }
    return found;
}

int GridFlow::columns(std::optional<double> width) const {
    const double w = width && std::isfinite(*width) ? *width : kUnproposedWidth;
    const double fit = (w + spacing) / (spacing + itemWidth);
    if (!(fit >= 1)) return 1;
    return static_cast<int>(std::min(fit, 10000.0));
}

GridFlow::Size GridFlow::measure(std::optional<double> width, int count, double rowHeight) const {
    const double w = width && std::isfinite(*width) ? *width : kUnproposedWidth;
    if (count <= 0) return {w, 0};
    const int cols = columns(width);
    const int rows = (count + cols - 1) / cols;
    return {w, rowHeight * rows + spacing * (rows - 1)};
}

GridFlow::Point GridFlow::place(double width, int index, double rowHeight) const {
    const int cols = columns(width);
    return {(spacing + itemWidth) * (index % cols), (spacing + rowHeight) * (index / cols)};
}

}  // namespace QuickSupport

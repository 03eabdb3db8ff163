#include "IslandCore/Settings/FeaturePagesSupport.h"

#include "IslandCore/Foundation/DesktopEntry.h"

#include <algorithm>
#include <cmath>

namespace FeaturePagesSupport {

namespace {

// Far beyond any phase length, and well inside what int64 holds exactly.
constexpr double kLargestSeconds = 1e15;

double& fieldOf(PomodoroPlan& plan, PlanField field) {
    switch (field) {
    case PlanField::shortBreak: return plan.shortBreak;
    case PlanField::longBreak: return plan.longBreak;
    case PlanField::work: break;
    }
    return plan.work;
}

}  // namespace

double seconds(const PomodoroPlan& plan, PlanField field) {
    PomodoroPlan copy = plan;
    return fieldOf(copy, field);
}

PomodoroPlan withMinutes(PomodoroPlan plan, PlanField field, std::int64_t minutes) {
    fieldOf(plan, field) = static_cast<double>(minutes) * 60.0;
    return plan;
}

std::optional<std::int64_t> wholeMinutes(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestSeconds) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(seconds / 60.0));
}

int stepperMinutes(double seconds, int minimum, int maximum) {
    if (std::isnan(seconds)) return minimum;
    const double minutes =
        std::trunc(std::clamp(seconds / 60.0, static_cast<double>(minimum), static_cast<double>(maximum)));
    return static_cast<int>(minutes);
}

std::vector<std::string> removingAll(std::vector<std::string> list, std::string_view value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
    return list;
}

std::optional<std::vector<std::string>> appendingNew(std::vector<std::string> list, std::string value) {
    if (std::find(list.begin(), list.end(), value) != list.end()) return std::nullopt;
    list.push_back(std::move(value));
    return list;
}

std::vector<std::string> hiddenCalendars(std::vector<std::string> hidden, const std::string& calendarID, bool shown) {
    if (shown) return removingAll(std::move(hidden), calendarID);
    hidden.push_back(calendarID);
    return hidden;
}

std::optional<std::string> desktopFileID(const std::filesystem::path& entry,
                                         const std::vector<std::filesystem::path>& applicationFolders) {
    if (entry.extension() != ".desktop") return std::nullopt;
    const std::filesystem::path file = entry.lexically_normal();
    std::string id = file.stem().string();
    for (const std::filesystem::path& folder : applicationFolders) {
        const std::filesystem::path relative = file.lexically_relative(folder.lexically_normal());
        if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") continue;
        std::string joined;
        for (const auto& part : relative.parent_path()) joined += part.string() + "-";
        id = joined + relative.stem().string();
        break;
    }
    if (!DesktopEntry::isValidID(id)) return std::nullopt;
    return id;
}

}  // namespace FeaturePagesSupport

#include "Services/Island/IslandProbe.h"

#include "Platform/Log.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace {

std::string number(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

bool isWritable(const Rect& rect) {
    if (rect.isNull()) return false;
    const Rect r = rect.standardized();
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

nlohmann::json rectangle(const Rect& rect) {
    if (!isWritable(rect)) return nlohmann::json::array();
    const Rect r = rect.standardized();
    return nlohmann::json::array({r.minX(), r.minY(), r.width(), r.height()});
}

std::optional<std::string> nonEmpty(const char* value) {
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

IslandProbe::Record plain(const char* kind, Date time, IslandPresentation to, bool pinned,
                          std::optional<std::string> section, Rect silhouette, Rect window) {
    IslandProbe::Record r;
    r.time = time.secondsSince1970;
    r.kind = kind;
    r.to = std::string(toString(to));
    r.pinned = pinned;
    r.section = std::move(section);
    r.silhouette = silhouette;
    r.window = window;
    return r;
}

}  // namespace

IslandProbe::Record IslandProbe::Record::forEvent(Date time, const IslandEvent& event, IslandPresentation from,
                                                  IslandPresentation to, IslandTransition transition, bool pinned,
                                                  std::optional<std::string> section, Rect silhouette, Rect window) {
    Record r = plain("event", time, to, pinned, std::move(section), silhouette, window);
    r.event = event.toString();
    r.from = std::string(toString(from));
    r.transition = std::string(toString(transition));
    return r;
}

IslandProbe::Record IslandProbe::Record::forRelocate(Date time, IslandPresentation presentation, bool pinned,
                                                     std::optional<std::string> section, Rect silhouette, Rect window) {
    return plain("relocate", time, presentation, pinned, std::move(section), silhouette, window);
}

IslandProbe::Record IslandProbe::Record::forSettled(Date time, IslandPresentation presentation, bool pinned,
                                                    std::optional<std::string> section, Rect silhouette, Rect window) {
    return plain("settled", time, presentation, pinned, std::move(section), silhouette, window);
}

IslandProbe::Record IslandProbe::Record::forActivity(Date time, bool pinned, std::optional<std::string> activityID,
                                                     Rect silhouette, Rect window) {
    return plain("activity", time, IslandPresentation::compact, pinned, std::move(activityID), silhouette, window);
}

nlohmann::json IslandProbe::Record::toJson() const {
    nlohmann::json json = {
        {"time", time},
        {"kind", kind},
        {"to", to},
        {"pinned", pinned},
        {"silhouette", rectangle(silhouette)},
        {"window", rectangle(window)},
    };
    if (event) json["event"] = *event;
    if (from) json["from"] = *from;
    if (transition) json["transition"] = *transition;
    if (section) json["section"] = *section;
    return json;
}

std::optional<std::filesystem::path> IslandProbe::configuredFile(const char* environmentValue,
                                                                 const UserDefaults& defaults,
                                                                 const std::filesystem::path& home) {
    std::optional<std::string> path = nonEmpty(environmentValue);
    if (!path) {
        const std::optional<DefaultsValue> stored = defaults.object(kFileDefaultsKey);
        if (const std::string* text = stored ? stored->stringValue() : nullptr) path = nonEmpty(text->c_str());
    }
    if (!path) return std::nullopt;
    if (*path == "~") return home;
    if (path->starts_with("~/")) return home / path->substr(2);
    return std::filesystem::path(*path);
}

IslandProbe::IslandProbe(std::optional<std::filesystem::path> file) : fileURL_(std::move(file)) {}

IslandProbe IslandProbe::fromEnvironment(const UserDefaults& defaults, const std::filesystem::path& home) {
    return IslandProbe(configuredFile(std::getenv(kFileVariable), defaults, home));
}

std::string IslandProbe::line(const Record& record) { return record.toJson().dump() + "\n"; }

std::string IslandProbe::describe(const Rect& rect) {
    return "{{" + number(rect.origin.x) + ", " + number(rect.origin.y) + "}, {" + number(rect.size.width) + ", " +
           number(rect.size.height) + "}}";
}

void IslandProbe::record(const Record& record) const {
    Log::probe().debug("%{public}s %{public}s %{public}s %{public}s", record.kind, record.to,
                       record.transition.value_or("-"), describe(record.silhouette));
    if (!fileURL_) return;
    std::string bytes;
    try {
        bytes = line(record);
    } catch (const nlohmann::json::exception&) {
        return;  // text that is not UTF-8 cannot be encoded; the record is dropped
    }
    // Appends at the end whatever else wrote to the file meanwhile, and creates it when missing.
    std::ofstream file(*fileURL_, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

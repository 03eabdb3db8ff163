#pragma once

// A diagnostic trace of the island: every event the island handles, every
// placement, every settled outline morph and every change of the compact
// wings makes one record. Each record is logged at debug level in the
// "probe" category and, when a probe file is configured, appended to it as
// one JSON object per line (keys sorted, absent values left out, never null).
// The file is opened, appended to and closed for every record; it is never
// rewritten, and a failure to write is ignored. Nothing reads the file back.
//
// The file comes from the environment variable KORVID_PROBE_FILE, else from
// the user-defaults string "ProbeFile"; a leading "~" stands for the home
// folder. It is fixed when the probe is made. Main thread only.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandEvent.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/IslandTransition.h"
#include "Platform/UserDefaults.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class IslandProbe {
public:
    static constexpr const char* kFileVariable = "KORVID_PROBE_FILE";
    static constexpr const char* kFileDefaultsKey = "ProbeFile";

    // One line of the probe file. Rectangles are in screen coordinates with
    // the origin at the bottom left of the main screen, y up, in points.
    struct Record {
        // Seconds since 1970.
        double time = 0;
        // "event", "relocate", "settled" or "activity".
        std::string kind;
        // The event's text form, e.g. click or selectSection("music").
        std::optional<std::string> event;
        // Presentation before the event.
        std::optional<std::string> from;
        // Presentation after the event, or the current one.
        std::string to;
        std::optional<std::string> transition;
        bool pinned = false;
        // The selected section; for "activity" the id of the activity in the wings.
        std::optional<std::string> section;
        // The island's outline and the panel's frame; a null (or non-finite)
        // rectangle is written as an empty list.
        Rect silhouette = Rect::null();
        Rect window = Rect::null();

        // After an event was handled and applied.
        static Record forEvent(Date time, const IslandEvent& event, IslandPresentation from, IslandPresentation to,
                               IslandTransition transition, bool pinned, std::optional<std::string> section,
                               Rect silhouette, Rect window);
        // After the island was placed on a screen.
        static Record forRelocate(Date time, IslandPresentation presentation, bool pinned,
                                  std::optional<std::string> section, Rect silhouette, Rect window);
        // When the outline morph came to rest; `silhouette` is the shape's bounding box.
        static Record forSettled(Date time, IslandPresentation presentation, bool pinned,
                                 std::optional<std::string> section, Rect silhouette, Rect window);
        // When the compact wings changed; `activityID` is the activity now shown.
        static Record forActivity(Date time, bool pinned, std::optional<std::string> activityID, Rect silhouette,
                                  Rect window);

        nlohmann::json toJson() const;
    };

    // The probe file that `environmentValue` (the variable's value, if set)
    // or the "ProbeFile" string of `defaults` names, with a leading "~"
    // replaced by `home`; none when neither names one.
    static std::optional<std::filesystem::path> configuredFile(const char* environmentValue,
                                                               const UserDefaults& defaults,
                                                               const std::filesystem::path& home);

    // A probe writing to `file`, or only logging without one.
    explicit IslandProbe(std::optional<std::filesystem::path> file);
    // A probe writing to the file that KORVID_PROBE_FILE or `defaults` names.
    static IslandProbe fromEnvironment(const UserDefaults& defaults, const std::filesystem::path& home);

    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }

    // Logs the record and appends it to the file, if there is one.
    void record(const Record& record) const;

    // The record as it is written: compact JSON with sorted keys, then a line feed.
    static std::string line(const Record& record);
    // A rectangle as the log shows it: {{x, y}, {width, height}}.
    static std::string describe(const Rect& rect);

private:
    std::optional<std::filesystem::path> fileURL_;
};

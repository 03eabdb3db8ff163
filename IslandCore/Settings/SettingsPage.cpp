#include "IslandCore/Settings/SettingsPage.h"

namespace SettingsPageSupport {

namespace {

struct PageFacts {
    std::string_view title;
    std::string_view symbol;
};

constexpr std::array<PageFacts, 16> kFacts{{
    {"General", "gearshape"},
    {"Appearance", "paintpalette"},
    {"Hover", "cursorarrow.motionlines"},
    {"Sections", "square.grid.2x2"},
    {"Profiles", "person.crop.rectangle.stack"},
    {"Music", "music.note"},
    {"Shelf", "tray.full"},
    {"Clipboard", "doc.on.clipboard"},
    {"Timer", "timer"},
    {"Calendar", "calendar"},
    {"Utilities", "bolt.batteryblock"},
    {"AI Usage", "sparkles"},
    {"Shortcuts", "keyboard.fill"},
    {"Permissions", "lock.shield"},
    {"API", "point.3.connected.trianglepath.dotted"},
    {"Advanced", "wrench.and.screwdriver"},
}};

}  // namespace

std::string_view title(SettingsPage page) { return kFacts[static_cast<std::size_t>(page)].title; }
std::string_view symbol(SettingsPage page) { return kFacts[static_cast<std::size_t>(page)].symbol; }

}  // namespace SettingsPageSupport

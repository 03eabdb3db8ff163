#pragma once

// The folders Korvid keeps its own files in (the support folder with the
// single-instance lock file and the stores, the settings folder), named once
// at start-up by App/, so that a file the user saves somewhere of their
// choosing (an export) never replaces one of Korvid's own: a second start
// beside a lock file replaced under the running Korvid would come up next to
// it, and a replaced store or settings file is lost.
//
// holds() judges the file that would be written: the folder it lies in is
// resolved on disk (symlinks, ".."), the file name is taken as given, since a
// file is replaced by renaming over its name (a symlink elsewhere that points
// into such a folder is replaced itself, not its target). Any thread; nothing
// here throws.
//
//   OwnFolders::set({AppPaths::support(), JsonUserDefaults::defaultPath().parent_path()});
//   if (OwnFolders::holds(chosen)) say(OwnFolders::kRefusal);

#include <filesystem>
#include <vector>

namespace OwnFolders {

// What the user is told when a destination is refused.
inline constexpr const char* kRefusal = "Korvid keeps its own data there; choose another name or folder.";

// Names Korvid's folders (replacing those named before; none: nothing is held).
// They need not exist yet; they are resolved at each question.
void set(std::vector<std::filesystem::path> folders);

// Whether a file written at `destination` would be one of Korvid's folders or
// lie anywhere inside one. A relative destination counts from the current folder.
bool holds(const std::filesystem::path& destination);

}  // namespace OwnFolders

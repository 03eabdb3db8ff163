#pragma once

// Lexical rules for file paths and names (no file system access).

#include <string>
#include <string_view>

namespace PathSupport {

// Empty and "." components removed, ".." resolved against the components
// before it in an absolute path (".." at the root is dropped), repeated and
// trailing slashes removed. A relative path keeps its "..". "/" stays "/".
std::string standardized(std::string_view path);

// A leading "~" (alone, or before a "/") replaced by `home`; any other path,
// "~user/…" included, unchanged.
std::string expandingTilde(std::string_view path, std::string_view home);

// The part of a file name after its last full stop: none ("") when the name
// has no full stop, when its only full stop is its first character (".env"),
// or when it ends in a full stop.
std::string pathExtension(std::string_view name);
// The name without its extension and that full stop.
std::string deletingPathExtension(std::string_view name);

// The last component of a path, ignoring trailing slashes; "/" for the root.
std::string lastPathComponent(std::string_view path);

// True when `path` equals `folder` or lies below it, comparing whole
// components of the two (already standardised) paths.
bool isInside(std::string_view path, std::string_view folder);

}  // namespace PathSupport

#pragma once

// Project paths as stored: the key that identifies a project row, and the
// name shown for it.

#include <string>
#include <string_view>

namespace tallyloom::ProjectKey {

// Trailing "/" and "\" removed; Windows-style paths ("C:..." or "\\...") get
// backslashes and Unicode lower case so that C:/Work and c:\work meet.
std::string project_key(std::string_view path);

// The last path component (split at "/" and "\"), or the whole path when
// there is none.
std::string project_name(std::string_view path);

}  // namespace tallyloom::ProjectKey

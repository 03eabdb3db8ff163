#pragma once

// The command line of a desktop entry's Exec= key, as an argument vector.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DesktopExec {

// Splits Exec= at blanks; double quotes group an argument, in which a
// backslash escapes ", `, $ and \. Arguments that are field codes (%f, %U,
// %i, …) are dropped, since nothing is handed over; "%%" becomes "%". None
// for an empty line, an unclosed quote, or a field code inside an argument.
std::optional<std::vector<std::string>> arguments(std::string_view exec);

}  // namespace DesktopExec

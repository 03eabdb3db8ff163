#pragma once

// An application's icon from its desktop entry's Icon= value: an absolute
// path is the image file itself, any other value a name looked up in the
// icon theme. Null for an empty value, a missing file or a name the theme
// does not have.

#include <QIcon>

#include <string_view>

namespace ApplicationIcon {

QIcon named(std::string_view icon);

}  // namespace ApplicationIcon

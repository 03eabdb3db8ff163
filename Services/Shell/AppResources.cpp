#include "Services/Shell/AppResources.h"

namespace AppResources {

std::string localized(std::string_view englishKey) { return std::string(englishKey); }

}  // namespace AppResources

#include "Services/Shell/AppResources.h"

#include "IslandCore/Foundation/CountText.h"

namespace AppResources {

std::string localized(std::string_view englishKey) { return std::string(englishKey); }

std::string localizedCount(std::string_view oneKey, std::string_view otherKey, std::int64_t count) {
    return CountText::filled(localized(oneKey), localized(otherKey), count);
}

}  // namespace AppResources

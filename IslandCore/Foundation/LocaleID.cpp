#include "IslandCore/Foundation/LocaleID.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cstring>

namespace LocaleID {

namespace {

// Whether ICU has data for the language of `locale`.
bool known(const icu::Locale& locale) {
    const char* language = locale.getLanguage();
    if (!language || !*language) return false;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(available[i].getLanguage(), language) == 0) return true;
    return false;
}

}  // namespace

std::string forICU(std::string_view name) {
    // "de_DE.UTF-8@euro" → "de_DE"; ICU's own keywords ("@hours=h23") stay.
    const std::size_t at = name.find('@');
    std::string_view keywords = at == std::string_view::npos ? std::string_view() : name.substr(at);
    if (keywords.find('=') == std::string_view::npos) keywords = {};
    const std::string_view language = name.substr(0, std::min(name.find('.'), at));
    if (language.empty() || language == "C" || language == "POSIX") return kPlainEnglish;
    const icu::Locale locale = icu::Locale::createCanonical((std::string(language) + std::string(keywords)).c_str());
    if (locale.isBogus() || !known(locale)) return kPlainEnglish;
    return locale.getName();
}

}  // namespace LocaleID

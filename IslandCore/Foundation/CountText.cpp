#include "IslandCore/Foundation/CountText.h"

namespace CountText {

std::string_view form(std::string_view one, std::string_view other, std::int64_t count) {
    return count == 1 ? one : other;
}

std::string filled(std::string_view one, std::string_view other, std::int64_t count) {
    const std::string_view format = form(one, other, count);
    const std::string number = std::to_string(count);
    std::string text;
    text.reserve(format.size() + number.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("%%")) {
            text += "%%";
            ++i;
        } else if (rest.starts_with("%d")) {
            text += number;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace CountText

#pragma once

// Locale-aware, case-insensitive ordering of display names (a collator at
// secondary strength: letter case is ignored, accents are not).
//
//   LocalizedCompare compare;             // the current locale
//   std::stable_sort(v.begin(), v.end(), [&](auto& a, auto& b) { return compare.less(a.name, b.name); });

#include <memory>
#include <string>
#include <string_view>

class LocalizedCompare {
public:
    // `locale` is an ICU locale name ("en_US"); empty is the current locale.
    explicit LocalizedCompare(const std::string& locale = {});
    ~LocalizedCompare();
    LocalizedCompare(const LocalizedCompare&) = delete;
    LocalizedCompare& operator=(const LocalizedCompare&) = delete;

    // <0, 0 or >0 as `a` orders before, with or after `b` (UTF-8 texts).
    int compare(std::string_view a, std::string_view b) const;
    bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    struct Collator;
    std::unique_ptr<Collator> collator_;
};

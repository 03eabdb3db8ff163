#include "IslandCore/Foundation/LocalizedCompare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <string_view>

struct LocalizedCompare::Collator {
    std::unique_ptr<icu::Collator> icu;
};

LocalizedCompare::LocalizedCompare(const std::string& locale) : collator_(std::make_unique<Collator>()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    // The POSIX locale collates by code point, which is no order for people: use the root collation.
    if (where.getVariant() == std::string_view("POSIX") || std::string_view(where.getLanguage()).empty() ||
        std::string_view(where.getLanguage()) == "c")
        where = icu::Locale::getRoot();
    collator_->icu.reset(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status)) collator_->icu.reset();
    if (collator_->icu) collator_->icu->setStrength(icu::Collator::SECONDARY);
}

LocalizedCompare::~LocalizedCompare() = default;

int LocalizedCompare::compare(std::string_view a, std::string_view b) const {
    if (!collator_->icu) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator_->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

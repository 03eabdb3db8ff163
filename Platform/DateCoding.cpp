#include "Platform/DateCoding.h"

namespace {
thread_local DateEncoding currentEncoding = DateEncoding::referenceDate;
}

namespace DateCoding {

DateEncoding current() { return currentEncoding; }

Scope::Scope(DateEncoding encoding) : previous_(currentEncoding) { currentEncoding = encoding; }

Scope::~Scope() { currentEncoding = previous_; }

double encode(Date date, DateEncoding encoding) {
    return encoding == DateEncoding::secondsSince1970 ? date.secondsSince1970 : date.referenceSeconds();
}

Date decode(double seconds, DateEncoding encoding) {
    return encoding == DateEncoding::secondsSince1970 ? Date::fromSecondsSince1970(seconds)
                                                      : Date::fromReferenceSeconds(seconds);
}

}  // namespace DateCoding

void to_json(nlohmann::json& json, const Date& date) { json = DateCoding::encode(date, currentEncoding); }

void from_json(const nlohmann::json& json, Date& date) {
    if (!json.is_number()) throw nlohmann::json::type_error::create(302, "a date must be a number", &json);
    date = DateCoding::decode(json.get<double>(), currentEncoding);
}

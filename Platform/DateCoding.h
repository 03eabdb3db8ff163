#pragma once

// How a Date becomes a JSON number when it is converted through nlohmann
// (`json j = date;`, or a Date field inside a type's to_json). Like the
// platform's JSON encoder, the default is seconds since 2001-01-01 UTC (the
// form of structured settings); support-folder files use seconds since 1970,
// and AppPaths::writeJSON selects that form while it encodes. The choice is
// per thread and lasts for a DateCoding::Scope.

#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json.hpp>

enum class DateEncoding { referenceDate, secondsSince1970 };

namespace DateCoding {

DateEncoding current();

class Scope {
public:
    explicit Scope(DateEncoding encoding);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    DateEncoding previous_;
};

double encode(Date date, DateEncoding encoding);
Date decode(double seconds, DateEncoding encoding);

}  // namespace DateCoding

void to_json(nlohmann::json& json, const Date& date);
// Reads a number in the current encoding; anything else is a type error.
void from_json(const nlohmann::json& json, Date& date);

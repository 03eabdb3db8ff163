#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Keeps the user's section order consistent with the sections that exist.
// Identifiers are compared exactly.
namespace SectionOrderSupport {

// The stored identifiers that are known, in stored order and without
// repeats, followed by the remaining known identifiers in their order.
std::vector<std::string> merged(const std::vector<std::string>& stored, const std::vector<std::string>& known);

// The order without the disabled identifiers.
std::vector<std::string> visible(const std::vector<std::string>& order, const std::set<std::string>& disabled);

// The identifier moved to the front when present and not already first.
std::vector<std::string> promoted(const std::string& id, const std::vector<std::string>& order);

// The identifier delta places away, clamped to the ends; the first element
// for an absent or unlisted identifier; none for an empty order.
std::optional<std::string> neighbor(const std::optional<std::string>& id, const std::vector<std::string>& order,
                                    int64_t delta);

// The element at from moved to to (clamped, counted in the shortened order);
// unchanged when from is not a valid position.
std::vector<std::string> moved(const std::vector<std::string>& order, int64_t from, int64_t to);

}  // namespace SectionOrderSupport

#include "IslandCore/API/APIValidation.h"

#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

using nlohmann::json;

[[noreturn]] void badJSON(const std::string& what) {
    throw APIError(400, "bad_json", "The body isn't valid JSON for this request: " + what);
}

[[noreturn]] void fail(const char* code, const char* message) { throw APIError(400, code, message); }

json object(std::string_view body) {
    json value = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) badJSON(body.empty() ? "the body is empty." : "the bytes are not JSON.");
    if (!value.is_object()) badJSON("the body is not a JSON object.");
    return value;
}

// The member, or null when absent or JSON null.
const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> optionalString(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) badJSON(std::string("\"") + key + "\" must be a string.");
    return value->get<std::string>();
}

std::string requiredString(const json& object, const char* key) {
    auto value = optionalString(object, key);
    if (!value) badJSON(std::string("\"") + key + "\" is missing.");
    return *value;
}

std::optional<double> optionalNumber(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) badJSON(std::string("\"") + key + "\" must be a number.");
    return value->get<double>();
}

template <typename E, size_t N>
std::optional<E> optionalEnum(const json& object, const char* key,
                              const std::array<std::pair<E, std::string_view>, N>& names) {
    const auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    for (const auto& [value, name] : names)
        if (name == *text) return value;
    badJSON(std::string("\"") + key + "\" can't be \"" + *text + "\".");
}

template <typename E, size_t N>
E requiredEnum(const json& object, const char* key, const std::array<std::pair<E, std::string_view>, N>& names) {
    const auto value = optionalEnum(object, key, names);
    if (!value) badJSON(std::string("\"") + key + "\" is missing.");
    return *value;
}

std::optional<std::vector<std::string>> optionalStrings(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_array()) badJSON(std::string("\"") + key + "\" must be an array of strings.");
    std::vector<std::string> out;
    for (const auto& element : *value) {
        if (!element.is_string()) badJSON(std::string("\"") + key + "\" must be an array of strings.");
        out.push_back(element.get<std::string>());
    }
    return out;
}

constexpr std::array<std::pair<APIPriority, std::string_view>, 3> kPriorities{
    {{APIPriority::low, "low"}, {APIPriority::normal, "normal"}, {APIPriority::high, "high"}}};
constexpr std::array<std::pair<IslandCommand::Action, std::string_view>, 3> kIslandActions{
    {{IslandCommand::Action::open, "open"},
     {IslandCommand::Action::close, "close"},
     {IslandCommand::Action::toggle, "toggle"}}};
constexpr std::array<std::pair<MediaCommand::Action, std::string_view>, 7> kMediaActions{{
    {MediaCommand::Action::toggle, "toggle"},
    {MediaCommand::Action::play, "play"},
    {MediaCommand::Action::pause, "pause"},
    {MediaCommand::Action::next, "next"},
    {MediaCommand::Action::previous, "previous"},
    {MediaCommand::Action::seek, "seek"},
    {MediaCommand::Action::skip, "skip"},
}};

// Whether `text` has at most `limit` user-perceived characters. There is no
// bound on the bytes of one character (a letter may carry any number of
// marks), so the text is segmented, stopping after the limit; the body's own
// limit bounds that work.
bool withinCharacters(std::string_view text, size_t limit) {
    if (text.size() <= limit) return true;  // never more characters than bytes
    return UnicodeText::prefixCharacters(text, limit).size() == text.size();
}

// Whether any code point of `text` is of one of the general categories; a
// byte sequence that is not UTF-8 counts as one.
bool hasCharacterOfType(std::string_view text, std::initializer_list<int8_t> types) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || std::ranges::find(types, u_charType(c)) != types.end()) return true;
    }
    return false;
}

// Cc: U+0000 to U+001F and U+007F to U+009F.
bool hasControlCharacters(std::string_view text) { return hasCharacterOfType(text, {U_CONTROL_CHAR}); }

std::string loweredASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isHTTP(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

void checkIcon(const std::optional<std::string>& icon) {
    if (icon && !APIValidation::validSymbol(*icon))
        fail("bad_icon", "icon must be an SF Symbol name like \"hammer.fill\"");
}

void checkTint(const std::optional<std::string>& tint) {
    if (tint && !APIValidation::rgb(*tint)) fail("bad_tint", "tint must look like #RRGGBB");
}

}  // namespace

namespace APIValidation {

AuthRequest decodeAuth(std::string_view body) {
    const json value = object(body);
    AuthRequest request;
    request.name = requiredString(value, "name");
    const json* scopes = member(value, "scopes");
    if (!scopes) badJSON("\"scopes\" is missing.");
    if (!scopes->is_array()) badJSON("\"scopes\" must be an array of scope names.");
    for (const auto& raw : *scopes) {
        if (!raw.is_string()) badJSON("\"scopes\" must be an array of scope names.");
        const auto scope = kAPIScopeNames.fromString(raw.get_ref<const std::string&>());
        if (!scope) badJSON("\"" + raw.get<std::string>() + "\" is not a scope.");
        request.scopes.push_back(*scope);
    }
    request.reason = optionalString(value, "reason");
    return request;
}

ActivityRequest decodeActivity(std::string_view body) {
    const json value = object(body);
    ActivityRequest request;
    request.icon = optionalString(value, "icon");
    request.text = requiredString(value, "text");
    request.tint = optionalString(value, "tint");
    request.progress = optionalNumber(value, "progress");
    request.priority = optionalEnum(value, "priority", kPriorities);
    request.expiresIn = optionalNumber(value, "expiresIn");
    request.url = optionalString(value, "url");
    return request;
}

AlertRequest decodeAlert(std::string_view body) {
    const json value = object(body);
    AlertRequest request;
    request.icon = optionalString(value, "icon");
    request.text = requiredString(value, "text");
    request.tint = optionalString(value, "tint");
    request.duration = optionalNumber(value, "duration");
    request.sound = optionalString(value, "sound");
    return request;
}

IslandCommand decodeIsland(std::string_view body) {
    const json value = object(body);
    IslandCommand command;
    command.action = requiredEnum(value, "action", kIslandActions);
    command.section = optionalString(value, "section");
    return command;
}

MediaCommand decodeMedia(std::string_view body) {
    const json value = object(body);
    MediaCommand command;
    command.action = requiredEnum(value, "action", kMediaActions);
    command.seconds = optionalNumber(value, "seconds");
    return command;
}

ShelfRequest decodeShelf(std::string_view body) {
    const json value = object(body);
    ShelfRequest request;
    request.text = optionalString(value, "text");
    request.url = optionalString(value, "url");
    request.files = optionalStrings(value, "files");
    return request;
}

void checkText(std::string_view text) {
    if (UnicodeText::trimmingWhitespaceAndNewlines(text).empty()) fail("missing_text", "text is required");
    if (!withinCharacters(text, maxText)) fail("text_too_long", "text is limited to 120 characters");
}

void check(const ActivityRequest& request) {
    checkText(request.text);
    checkIcon(request.icon);
    checkTint(request.tint);
    if (request.progress && !(*request.progress >= 0 && *request.progress <= 1))
        fail("bad_progress", "progress must be between 0 and 1");
    if (request.expiresIn && !(*request.expiresIn >= 1 && *request.expiresIn <= 86400))
        fail("bad_expiry", "expiresIn must be 1\u202686400 seconds");
    if (request.url && !isOpenableURL(*request.url))
        fail("bad_url",
             "url must be http(s) or your app's own scheme (myapp://\u2026); file, javascript, data, ssh and similar "
             "aren't allowed");
}

void check(const AlertRequest& request) {
    checkText(request.text);
    checkIcon(request.icon);
    checkTint(request.tint);
    if (request.duration && !(*request.duration >= 1 && *request.duration <= 30))
        fail("bad_duration", "duration must be 1\u202630 seconds");
    if (request.sound && std::ranges::find(systemSounds, *request.sound) == systemSounds.end()) {
        std::string names;
        for (std::string_view name : systemSounds) {
            if (!names.empty()) names += ", ";
            names += name;
        }
        throw APIError(400, "bad_sound", "sound must be one of: " + names);
    }
}

void check(const AuthRequest& request) {
    const std::string_view name = UnicodeText::trimmingWhitespace(request.name);
    if (name.empty() || !withinCharacters(name, 40)) fail("bad_name", "name must be 1\u202640 characters");
    if (hasHiddenCharacters(name)) fail("bad_name", "name can't contain control or direction characters");
    if (request.scopes.empty()) fail("no_scopes", "ask for at least one scope");
    if (request.reason && !withinCharacters(*request.reason, 200))
        fail("bad_reason", "reason is limited to 200 characters");
    if (request.reason && hasHiddenCharacters(*request.reason))
        fail("bad_reason", "reason can't contain control or direction characters");
}

void check(const ShelfRequest& request) {
    const bool hasFiles = request.files && !request.files->empty();
    if (int(request.text.has_value()) + int(request.url.has_value()) + int(hasFiles) != 1)
        fail("bad_shelf", "send exactly one of text, url or files");
    if (request.text && !withinCharacters(*request.text, 20000))
        fail("text_too_long", "text is limited to 20000 characters");
    if (request.url && !isWebURL(*request.url)) fail("bad_url", "url must be http or https");
    if (hasFiles) {
        if (request.files->size() > 50) fail("too_many_files", "at most 50 files");
        for (const std::string& path : *request.files) {
            if (!path.starts_with('/')) fail("bad_path", "file paths must be absolute");
            // The file system would see a path only up to a NUL, and a line
            // break or escape in a name can pass off one file as another.
            if (hasControlCharacters(path)) fail("bad_path", "file paths can't contain control characters");
        }
    }
}

bool validID(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::ranges::all_of(id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

bool validSymbol(std::string_view symbol) {
    if (symbol.empty() || symbol.size() > 64) return false;
    return std::ranges::all_of(symbol,
                               [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'; });
}

std::optional<RGB> rgb(std::string_view tint) {
    std::string_view rest = UnicodeText::trimmingWhitespace(tint);
    if (rest.starts_with('#')) rest.remove_prefix(1);
    if (rest.size() != 6) return std::nullopt;
    const bool negative = rest.front() == '-';
    std::string_view digits = rest;
    if (rest.front() == '+' || negative) digits.remove_prefix(1);
    uint32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (negative && value != 0) return std::nullopt;
    return RGB{((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0};
}

bool hasHiddenCharacters(std::string_view text) { return hasCharacterOfType(text, {U_CONTROL_CHAR, U_FORMAT_CHAR}); }

bool isOpenableURL(std::string_view link) {
    if (!withinCharacters(link, 2048)) return false;
    const auto url = URL::parse(link);
    if (!url || !url->scheme()) return false;
    const std::string scheme = loweredASCII(*url->scheme());
    if (isHTTP(scheme)) return url->host().has_value() && !url->user().has_value();
    if (scheme.empty() || !((scheme[0] >= 'a' && scheme[0] <= 'z'))) return false;
    for (char c : scheme)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    if (std::ranges::find(blockedSchemes, scheme) != blockedSchemes.end()) return false;
    return !scheme.starts_with("x-apple") && !scheme.starts_with("itms");
}

bool isWebURL(std::string_view link) {
    const auto url = URL::parse(link);
    return url && url->scheme() && isHTTP(loweredASCII(*url->scheme())) && url->host().has_value();
}

bool needsConfirmation(std::string_view link) {
    const auto url = URL::parse(link);
    return !(url && url->scheme() && isHTTP(loweredASCII(*url->scheme())));
}

}  // namespace APIValidation

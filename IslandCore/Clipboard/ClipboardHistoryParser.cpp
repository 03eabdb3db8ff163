#include "IslandCore/Clipboard/ClipboardHistoryParser.h"

#include <utility>

using json = nlohmann::json;

nlohmann::json* ClipboardHistoryParser::place(json value) {
    json& container = *open_.back();
    if (container.is_array()) {
        container.push_back(std::move(value));
        return &container.back();
    }
    // Objects: a repeated key keeps its last value, as the tree parser does.
    json& slot = container[key_];
    slot = std::move(value);
    return &slot;
}

bool ClipboardHistoryParser::scalar(json value) {
    // A value outside an entry: the top level or an element is no entry.
    if (open_.empty()) return false;
    place(std::move(value));
    return true;
}

bool ClipboardHistoryParser::null() { return scalar(nullptr); }
bool ClipboardHistoryParser::boolean(bool value) { return scalar(value); }
bool ClipboardHistoryParser::number_integer(number_integer_t value) { return scalar(value); }
bool ClipboardHistoryParser::number_unsigned(number_unsigned_t value) { return scalar(value); }
bool ClipboardHistoryParser::number_float(number_float_t value, const string_t&) { return scalar(value); }
bool ClipboardHistoryParser::string(string_t& value) { return scalar(std::move(value)); }
bool ClipboardHistoryParser::binary(binary_t&) { return false; }

bool ClipboardHistoryParser::key(string_t& value) {
    key_ = std::move(value);
    return true;
}

bool ClipboardHistoryParser::start_object(std::size_t) {
    if (open_.empty()) {
        if (level_ != Level::inArray) return false;
        element_ = json::object();
        open_.push_back(&element_);
        return true;
    }
    open_.push_back(place(json::object()));
    return true;
}

bool ClipboardHistoryParser::start_array(std::size_t) {
    if (open_.empty()) {
        if (level_ != Level::outside) return false;  // an element that is an array
        level_ = Level::inArray;
        return true;
    }
    open_.push_back(place(json::array()));
    return true;
}

bool ClipboardHistoryParser::end_object() {
    open_.pop_back();
    return open_.empty() ? finishEntry() : true;
}

bool ClipboardHistoryParser::end_array() {
    if (open_.empty()) {
        level_ = Level::done;
        complete_ = true;
        return true;
    }
    open_.pop_back();
    return true;
}

bool ClipboardHistoryParser::finishEntry() {
    auto entry = ClipboardEntry::fromJson(element_);
    element_ = json();
    if (!entry) return false;
    entries_.push_back(std::move(*entry));
    return true;
}

bool ClipboardHistoryParser::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    complete_ = false;
    return false;
}

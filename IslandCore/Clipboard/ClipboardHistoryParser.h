#pragma once

// Decodes clipboard.json (a JSON array of ClipboardEntry objects) from the
// events of nlohmann's SAX parser, one entry at a time: only the entry being
// read is ever held as a JSON tree, so a large history costs about the size
// of its entries, not of its text plus a tree of it. The entries and the
// verdict are those of ClipboardEntry::listFromJson on the same text; the
// parser stops (an event answers false) at the first thing that makes the
// file no history: a top level that is not an array, or an element that is
// not an entry.
//
//   ClipboardHistoryParser parser;
//   if (nlohmann::json::sax_parse(text, &parser) && parser.isComplete()) … parser.takeEntries()

#include "IslandCore/Clipboard/ClipboardEntry.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

class ClipboardHistoryParser : public nlohmann::json::json_sax_t {
public:
    // Whether the whole array was read and every element was an entry.
    bool isComplete() const { return complete_; }
    // The entries read so far, in file order (newest first).
    std::vector<ClipboardEntry> takeEntries() { return std::move(entries_); }

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t& value) override;
    bool start_object(std::size_t count) override;
    bool key(string_t& value) override;
    bool end_object() override;
    bool start_array(std::size_t count) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override;

private:
    // Puts `value` where the entry being read expects its next value; answers
    // the stored value.
    nlohmann::json* place(nlohmann::json value);
    bool scalar(nlohmann::json value);
    bool finishEntry();

    enum class Level { outside, inArray, done };
    Level level_ = Level::outside;
    // The entry being read and the path to the container that takes its next value.
    nlohmann::json element_;
    std::vector<nlohmann::json*> open_;
    std::string key_;
    std::vector<ClipboardEntry> entries_;
    bool complete_ = false;
};

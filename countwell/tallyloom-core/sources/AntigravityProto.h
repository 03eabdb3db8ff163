#pragma once

// The small part of the protocol-buffer wire format that Antigravity's
// conversation blobs need: varints, length-delimited fields, texts and
// timestamps. A damaged blob ends its scan at the damage; fields before it
// are still found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyloom::antigravity {

struct ProtoCursor {
    std::string_view bytes;
    size_t position = 0;

    bool atEnd() const { return position >= bytes.size(); }
};

struct ProtoField {
    enum class Wire : uint8_t { varint, bytes, other };

    uint64_t number = 0;
    Wire wire = Wire::other;
    uint64_t varint = 0;  // Wire::varint
    std::string_view payload;  // Wire::bytes
};

// A base-128 varint of at most 10 bytes; none when the bytes run out or an
// 11th byte would be needed (the cursor position is then unspecified).
std::optional<uint64_t> read_proto_varint(ProtoCursor& cursor);

// The next field; none at the end or on damage, after which the cursor sits
// at the end so that reading stops.
std::optional<ProtoField> next_proto_field(ProtoCursor& cursor);

std::optional<std::string_view> find_proto_bytes_field(std::string_view bytes, uint64_t number);
std::optional<uint64_t> find_proto_varint_field(std::string_view bytes, uint64_t number);
// Payloads of every length-delimited field with that number, in order.
std::vector<std::string_view> proto_bytes_fields(std::string_view bytes, uint64_t number);

// The field's payload as trimmed UTF-8 text; none when missing, not UTF-8 or empty.
std::optional<std::string> proto_text(std::string_view bytes, uint64_t number);

// A timestamp message (seconds in field 1, nanoseconds in field 2) as Unix
// milliseconds; none without seconds or from the year 3000 on.
std::optional<int64_t> proto_timestamp_ms(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace tallyloom::antigravity

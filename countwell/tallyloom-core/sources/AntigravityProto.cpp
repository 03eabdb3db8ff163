#include "countwell/tallyloom-core/sources/AntigravityProto.h"

#include "countwell/tallyloom-core/core/Utf8.h"

namespace tallyloom::antigravity {

namespace {

constexpr uint64_t kSecondsBound = 32503680001ULL;  // 3000-01-01
constexpr uint64_t kMaxNanos = 999999999ULL;

template <typename Visit>
void forEachField(std::string_view bytes, Visit visit) {
    ProtoCursor cursor{bytes, 0};
    while (auto field = next_proto_field(cursor))
        if (!visit(*field)) return;
}

}  // namespace

std::optional<uint64_t> read_proto_varint(ProtoCursor& cursor) {
    uint64_t value = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        if (cursor.atEnd()) return std::nullopt;
        const auto byte = uint8_t(cursor.bytes[cursor.position++]);
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

std::optional<ProtoField> next_proto_field(ProtoCursor& cursor) {
    auto fail = [&]() -> std::optional<ProtoField> {
        cursor.position = cursor.bytes.size();
        return std::nullopt;
    };
    if (cursor.atEnd()) return std::nullopt;
    auto tag = read_proto_varint(cursor);
    if (!tag) return fail();
    ProtoField field;
    field.number = *tag >> 3;
    if (field.number == 0) return fail();
    const size_t remaining = cursor.bytes.size() - cursor.position;
    switch (*tag & 7) {
    case 0: {
        auto value = read_proto_varint(cursor);
        if (!value) return fail();
        field.wire = ProtoField::Wire::varint;
        field.varint = *value;
        return field;
    }
    case 2: {
        auto length = read_proto_varint(cursor);
        if (!length || *length > cursor.bytes.size() - cursor.position) return fail();
        field.wire = ProtoField::Wire::bytes;
        field.payload = cursor.bytes.substr(cursor.position, size_t(*length));
        cursor.position += size_t(*length);
        return field;
    }
    case 1:
    case 5: {
        const size_t width = (*tag & 7) == 1 ? 8 : 4;
        if (width > remaining) return fail();
        cursor.position += width;
        field.wire = ProtoField::Wire::other;
        return field;
    }
    default: return fail();
    }
}

std::optional<std::string_view> find_proto_bytes_field(std::string_view bytes, uint64_t number) {
    std::optional<std::string_view> found;
    forEachField(bytes, [&](const ProtoField& field) {
        if (field.number == number && field.wire == ProtoField::Wire::bytes) found = field.payload;
        return !found;
    });
    return found;
}

std::optional<uint64_t> find_proto_varint_field(std::string_view bytes, uint64_t number) {
    std::optional<uint64_t> found;
    forEachField(bytes, [&](const ProtoField& field) {
        if (field.number == number && field.wire == ProtoField::Wire::varint) found = field.varint;
        return !found;
    });
    return found;
}

std::vector<std::string_view> proto_bytes_fields(std::string_view bytes, uint64_t number) {
    std::vector<std::string_view> found;
    forEachField(bytes, [&](const ProtoField& field) {
        if (field.number == number && field.wire == ProtoField::Wire::bytes) found.push_back(field.payload);
        return true;
    });
    return found;
}

std::optional<std::string> proto_text(std::string_view bytes, uint64_t number) {
    auto payload = find_proto_bytes_field(bytes, number);
    if (!payload || !is_valid_utf8(*payload)) return std::nullopt;
    std::string_view text = Utf8::trim(*payload);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<int64_t> proto_timestamp_ms(std::string_view bytes) {
    auto seconds = find_proto_varint_field(bytes, 1);
    if (!seconds || *seconds >= kSecondsBound) return std::nullopt;
    uint64_t nanos = find_proto_varint_field(bytes, 2).value_or(0);
    if (nanos > kMaxNanos) nanos = kMaxNanos;
    return int64_t(*seconds * 1000 + nanos / 1000000);
}

bool is_valid_utf8(std::string_view bytes) {
    char32_t ignored;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t length = Utf8::decode(bytes, pos, ignored);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

}  // namespace tallyloom::antigravity

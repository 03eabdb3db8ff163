#include "nowplaying-adapter/mediaremote/DBusValue.h"

#include <limits>

DBusValue DBusValue::read(DBusMessageIter* iter) {
    DBusValue value;
    const int type = dbus_message_iter_get_arg_type(iter);
    switch (type) {
    case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(iter, &inner);
        return read(&inner);
    }
    case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(iter, &b);
        value.kind = Kind::boolean;
        value.boolean = b;
        break;
    }
    case DBUS_TYPE_BYTE:
    case DBUS_TYPE_INT16:
    case DBUS_TYPE_UINT16:
    case DBUS_TYPE_INT32:
    case DBUS_TYPE_UINT32:
    case DBUS_TYPE_INT64:
    case DBUS_TYPE_UINT64: {
        DBusBasicValue basic{};
        dbus_message_iter_get_basic(iter, &basic);
        value.kind = Kind::integer;
        switch (type) {
        case DBUS_TYPE_BYTE: value.integer = basic.byt; break;
        case DBUS_TYPE_INT16: value.integer = basic.i16; break;
        case DBUS_TYPE_UINT16: value.integer = basic.u16; break;
        case DBUS_TYPE_INT32: value.integer = basic.i32; break;
        case DBUS_TYPE_UINT32: value.integer = basic.u32; break;
        case DBUS_TYPE_INT64: value.integer = basic.i64; break;
        default:
            if (basic.u64 > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                value.kind = Kind::real;
                value.real = static_cast<double>(basic.u64);
            } else {
                value.integer = static_cast<int64_t>(basic.u64);
            }
        }
        break;
    }
    case DBUS_TYPE_DOUBLE: {
        double d = 0;
        dbus_message_iter_get_basic(iter, &d);
        value.kind = Kind::real;
        value.real = d;
        break;
    }
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH:
    case DBUS_TYPE_SIGNATURE: {
        const char* s = nullptr;
        dbus_message_iter_get_basic(iter, &s);
        value.kind = Kind::string;
        value.string = s ? s : "";
        break;
    }
    case DBUS_TYPE_ARRAY:
    case DBUS_TYPE_STRUCT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(iter, &inner);
        const bool isDict = type == DBUS_TYPE_ARRAY && dbus_message_iter_get_element_type(iter) == DBUS_TYPE_DICT_ENTRY;
        value.kind = isDict ? Kind::dict : Kind::array;
        while (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID) {
            if (isDict) {
                DBusMessageIter entry;
                dbus_message_iter_recurse(&inner, &entry);
                DBusValue key = read(&entry);
                dbus_message_iter_next(&entry);
                DBusValue item = read(&entry);
                if (key.kind == Kind::string) value.entries.emplace_back(std::move(key.string), std::move(item));
            } else {
                value.items.push_back(read(&inner));
            }
            dbus_message_iter_next(&inner);
        }
        break;
    }
    default: break;
    }
    return value;
}

const DBusValue* DBusValue::get(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

std::optional<double> DBusValue::number() const {
    if (kind == Kind::integer) return static_cast<double>(integer);
    if (kind == Kind::real) return real;
    return std::nullopt;
}

std::optional<std::string> DBusValue::text() const {
    if (kind == Kind::string) return string;
    return std::nullopt;
}

#include "nowplaying-adapter/adapter/NowPlayingInfo.h"

#include <cmath>

NowPlayingInfo NowPlayingInfo::copy(const KorvidMRInfo& info) {
    NowPlayingInfo result;
    for (std::size_t i = 0; i < info.count; ++i) {
        const KorvidMRInfoEntry& entry = info.entries[i];
        if (!entry.key) continue;
        InfoValue value;
        switch (entry.kind) {
        case KorvidMRValueNumber:
            value.kind = InfoValue::Kind::number;
            value.number = entry.number;
            break;
        case KorvidMRValueString:
            value.kind = InfoValue::Kind::string;
            if (entry.text) value.text.assign(entry.text, entry.length);
            break;
        case KorvidMRValueDate:
            value.kind = InfoValue::Kind::date;
            value.number = entry.number;
            break;
        case KorvidMRValueData:
            value.kind = InfoValue::Kind::data;
            value.bytes = std::make_shared<const std::vector<uint8_t>>(
                entry.bytes ? std::vector<uint8_t>(entry.bytes, entry.bytes + entry.length) : std::vector<uint8_t>{});
            break;
        default: value.kind = InfoValue::Kind::other;
        }
        result.entries_[entry.key] = std::move(value);
    }
    return result;
}

const InfoValue* NowPlayingInfo::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::string> NowPlayingInfo::nonEmptyString(std::string_view key) const {
    const InfoValue* value = find(key);
    if (!value || value->kind != InfoValue::Kind::string || value->text.empty()) return std::nullopt;
    return value->text;
}

std::optional<double> NowPlayingInfo::finiteNumber(std::string_view key) const {
    const InfoValue* value = find(key);
    if (!value || value->kind != InfoValue::Kind::number || !std::isfinite(value->number)) return std::nullopt;
    return value->number;
}

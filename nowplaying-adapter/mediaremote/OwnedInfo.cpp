#include "nowplaying-adapter/mediaremote/OwnedInfo.h"

KorvidMRInfoEntry& OwnedInfo::add(const std::string& key, KorvidMRValueKind kind) {
    const std::string& ownedKey = texts_.emplace_back(key);
    KorvidMRInfoEntry& entry = entries_.emplace_back();
    entry.key = ownedKey.c_str();
    entry.kind = kind;
    return entry;
}

void OwnedInfo::addNumber(const std::string& key, double value) { add(key, KorvidMRValueNumber).number = value; }

void OwnedInfo::addString(const std::string& key, const std::string& value) {
    const std::string& text = texts_.emplace_back(value);
    auto& entry = add(key, KorvidMRValueString);
    entry.text = text.c_str();
    entry.length = text.size();
}

void OwnedInfo::addDate(const std::string& key, double secondsSince1970) {
    add(key, KorvidMRValueDate).number = secondsSince1970;
}

void OwnedInfo::addData(const std::string& key, std::vector<uint8_t> bytes) {
    const auto& buffer = buffers_.emplace_back(std::move(bytes));
    auto& entry = add(key, KorvidMRValueData);
    entry.bytes = buffer.data();
    entry.length = buffer.size();
}

void OwnedInfo::addOther(const std::string& key) { add(key, KorvidMRValueOther); }

const KorvidMRInfo* OwnedInfo::info() {
    info_.entries = entries_.data();
    info_.count = entries_.size();
    return &info_;
}

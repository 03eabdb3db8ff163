#include "Services/Audio/MixerJournal.h"

#include "Platform/Log.h"
#include "Services/Shell/AppPaths.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace {

std::optional<MixerJournalRecord> decode(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    MixerJournalRecord r;
    try {
        r.index = j.at("index").get<uint32_t>();
        r.pid = j.at("pid").get<int64_t>();
        r.key = j.at("key").get<std::string>();
        r.priorVolumes = j.at("priorVolumes").get<ChannelVolumes::Volumes>();
        r.priorMuted = j.at("priorMuted").get<bool>();
        r.volume = j.at("volume").get<uint32_t>();
        r.muted = j.at("muted").get<bool>();
        r.ended = j.value("ended", false);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return r;
}

nlohmann::json encode(const MixerJournalRecord& r) {
    return {{"index", r.index},           {"pid", r.pid},     {"key", r.key},
            {"priorVolumes", r.priorVolumes}, {"priorMuted", r.priorMuted}, {"volume", r.volume},
            {"muted", r.muted},           {"ended", r.ended}};
}

}  // namespace

MixerJournal::MixerJournal(std::filesystem::path file) : file_(std::move(file)) {}

void MixerJournal::load() {
    records_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    bool readable = json.is_object() && json.contains("records") && json["records"].is_array();
    std::vector<MixerJournalRecord> records;
    if (readable) {
        for (const auto& item : json["records"]) {
            auto record = decode(item);
            if (!record) {
                readable = false;
                break;
            }
            records.push_back(std::move(*record));
        }
    }
    if (!readable) {
        std::error_code error;
        std::filesystem::path aside = file_;
        aside += ".unreadable";
        std::filesystem::rename(file_, aside, error);
        Log::app().error("mixer: volume journal unreadable, moved aside");
        return;
    }
    records_ = std::move(records);
}

bool MixerJournal::save() const {
    if (records_.empty()) {
        std::error_code error;
        std::filesystem::remove(file_, error);
        return !error;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : records_) list.push_back(encode(r));
    return AppPaths::writeData(nlohmann::json{{"records", list}}.dump(), file_);
}

MixerJournalRecord* MixerJournal::find(uint32_t index, int64_t pid) {
    for (auto& r : records_)
        if (!r.ended && r.index == index && r.pid == pid) return &r;
    return nullptr;
}

MixerJournalRecord* MixerJournal::ended(const std::string& key) {
    for (auto& r : records_)
        if (r.ended && r.key == key) return &r;
    return nullptr;
}

void MixerJournal::markEnded(uint32_t index, int64_t pid) {
    MixerJournalRecord* record = find(index, pid);
    if (!record) return;
    const std::string key = record->key;
    removeEnded(key);
    if ((record = find(index, pid))) record->ended = true;
}

void MixerJournal::remove(uint32_t index, int64_t pid) {
    std::erase_if(records_, [&](const MixerJournalRecord& r) { return !r.ended && r.index == index && r.pid == pid; });
}

void MixerJournal::removeEnded(const std::string& key) {
    std::erase_if(records_, [&](const MixerJournalRecord& r) { return r.ended && r.key == key; });
}

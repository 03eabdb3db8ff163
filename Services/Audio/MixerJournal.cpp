#include "Services/Audio/MixerJournal.h"

#include "Platform/Log.h"
#include "Services/Shell/AppPaths.h"

#include <algorithm>
#include <nlohmann/json.hpp>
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
    return {{"index", r.index},           {"pid", r.pid},       {"key", r.key},     {"priorVolumes", r.priorVolumes},
            {"priorMuted", r.priorMuted}, {"volume", r.volume}, {"muted", r.muted}, {"ended", r.ended}};
}

}  // namespace

MixerJournal::MixerJournal(std::filesystem::path file) : file_(std::move(file), kSizeLimit) {}

void MixerJournal::load(Date now) {
    records_.clear();
    constexpr std::string_view instead = "no volume is given back";
    const auto json = file_.read(instead);
    if (json) {
        bool readable = json->is_object() && json->contains("records") && (*json)["records"].is_array();
        std::vector<MixerJournalRecord> records;
        if (readable) {
            for (const auto& item : (*json)["records"]) {
                auto record = decode(item);
                if (!record) {
                    readable = false;
                    break;
                }
                records.push_back(std::move(*record));
            }
        }
        if (readable) {
            records_ = std::move(records);
            return;
        }
        file_.reject("not a volume journal", instead);
    }
    // A journal that could not be used is kept beside the new one at once.
    if (file_.keepsUnusableFile()) file_.moveKeptFileAside(now);
}

bool MixerJournal::save(Date now) {
    if (records_.empty()) {
        if (file_.keepsUnusableFile()) return true;  // never removed: it is the user's to look at
        std::error_code error;
        std::filesystem::remove(file_.path(), error);
        return !error;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : records_) list.push_back(encode(r));
    return file_.write(nlohmann::json{{"records", list}}, now);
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

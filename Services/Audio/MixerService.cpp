#include "Services/Audio/MixerService.h"

#include "IslandCore/Audio/MixerSupport.h"
#include "IslandCore/Foundation/LocalizedCompare.h"
#include "Platform/Log.h"
#include "Services/Shell/AppPaths.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

template <typename T>
void publishStateIfChanged(Published<T>& property, T value) {
    if (!(property.value() == value)) property.set(std::move(value));
}

bool hidden(const AudioStreamState& stream, int64_t ownProcess) {
    if (ownProcess > 0 && stream.processID() == ownProcess) return true;
    if (stream.property("media.role") == "event") return true;
    return false;
}

// The app key of a stream, or none for streams the mixer never lists.
std::optional<std::string> keyOf(const AudioStreamState& stream) {
    auto identifier = stream.property("application.id");
    if (!identifier) identifier = stream.property("application.process.binary");
    if (identifier) {
        if (MixerSupport::isSystemProcess(identifier)) return std::nullopt;
        return MixerSupport::appBundleID(identifier);
    }
    if (const auto pid = stream.processID()) return "pid:" + std::to_string(*pid);
    return std::nullopt;
}

std::set<uint32_t> asSet(const std::vector<uint32_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

std::optional<std::string> MixerService::appKey(const AudioStreamState& stream) { return keyOf(stream); }

MixerService::AppLookup MixerService::workspaceLookup(Workspace& workspace) {
    auto known = std::make_shared<std::map<std::string, std::optional<AppIdentity>>>();
    return [&workspace, known](const std::string& key) -> std::optional<AppIdentity> {
        if (const auto it = known->find(key); it != known->end()) return it->second;
        std::optional<AppIdentity> identity;
        if (const auto entry = workspace.application(key); entry && !entry->name.empty())
            identity = AppIdentity{entry->name, entry->icon.empty() ? std::nullopt : std::optional(entry->icon)};
        known->emplace(key, identity);
        return identity;
    };
}

MixerService::MixerService(Dependencies dependencies) : deps_(std::move(dependencies)), journal_(deps_.journalFile) {
    std::map<std::string, MixerSetting> stored;
    if (const auto value = deps_.defaults.object(kSettingsKey))
        if (const auto* data = value->dataValue()) {
            const auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
            if (auto map = MixerSetting::mapFromJson(json)) stored = std::move(*map);
        }
    settings.set(std::move(stored));
}

MixerService::~MixerService() {
    journalRetry_.flush();
    // Without shutdown() nothing is given back: the journal keeps it for the next start.
    monitor_.cancel();
    observation_.cancel();
    for (auto& [key, tap] : taps_) tap->stop();
    for (auto& [key, tap] : building_) tap->stop();
}

void MixerService::start() {
    if (listening_ || shutDown_) return;
    listening_ = true;
    journal_.load(deps_.queue.now());
    lastOutput_ = deps_.hardware.state().defaultSink;
    observation_ = deps_.hardware.observe([this] {
        const std::string output = deps_.hardware.state().defaultSink;
        const bool changed = output != lastOutput_;
        lastOutput_ = output;
        reload(changed);
    });
    reload(false);
}

AppVolumeTap::Value MixerService::valueFor(const MixerSetting& setting) {
    return {setting.serverVolume(), setting.muted};
}

void MixerService::reload(bool outputChanged, bool settingChanged) {
    if (shutDown_) return;
    const AudioHardwareState& state = deps_.hardware.state();
    publishStateIfChanged(available, state.available);
    if (state.available && !recovered_) recover();

    std::vector<uint32_t> streamIndices;
    std::map<std::string, MixerApp> map;
    std::vector<std::string> order;  // first-seen order, for a stable sort
    for (const auto& stream : state.streams) {
        streamIndices.push_back(stream.index);
        if (hidden(stream, deps_.ownProcess)) continue;
        const auto key = keyOf(stream);
        if (!key) continue;
        const bool playing = !stream.corked;
        if (auto it = map.find(*key); it != map.end()) {
            it->second.processes.push_back(stream.index);
            it->second.playing = it->second.playing || playing;
            continue;
        }
        MixerApp app;
        app.id = *key;
        app.processes = {stream.index};
        app.playing = playing;
        std::optional<AppIdentity> identity;
        if (deps_.lookup && !key->starts_with("pid:")) identity = deps_.lookup(*key);
        if (identity) {
            app.name = identity->name;
            app.icon = identity->icon;
        } else {
            app.name = stream.property("application.name")
                           .value_or(stream.property("application.process.binary").value_or(*key));
            app.icon = stream.property("application.icon_name");
        }
        if (app.name.empty()) app.name = *key;
        order.push_back(*key);
        map.emplace(*key, std::move(app));
    }

    std::vector<MixerApp> rows;
    for (const auto& key : order) {
        const MixerApp& app = map.at(key);
        if (app.playing || settings.value().count(key)) rows.push_back(app);
    }
    const LocalizedCompare compare;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const MixerApp& a, const MixerApp& b) { return compare.less(a.name, b.name); });
    publishStateIfChanged(apps, std::move(rows));
    allProcesses_ = std::move(map);

    std::sort(streamIndices.begin(), streamIndices.end());
    const bool streamsChanged = streamIndices != lastStreams_;
    lastStreams_ = std::move(streamIndices);

    giveBackEnded();
    reconcile(outputChanged, outputChanged || streamsChanged || settingChanged);
}

void MixerService::recover() {
    recovered_ = true;
    const AudioHardwareState& state = deps_.hardware.state();
    const auto records = journal_.records();
    for (const auto& record : records) {
        if (record.ended) continue;
        const AudioStreamState* stream = state.stream(record.index);
        if (!stream || stream->processID().value_or(0) != record.pid) {
            journal_.markEnded(record.index, record.pid);
            continue;
        }
        if (!holdsOurValue(record, *stream)) {
            // Someone else changed it since: theirs stands.
            journal_.remove(record.index, record.pid);
            continue;
        }
        const auto setting = settings.value().find(record.key);
        if (setting != settings.value().end() && setting->second.needsTap()) continue;  // the new tap adopts it
        restore(record, *stream);
        journal_.remove(record.index, record.pid);
    }
    saveJournal();
}

void MixerService::giveBackEnded() {
    bool changed = false;
    const auto records = journal_.records();
    for (const auto& record : records) {
        if (!record.ended) continue;
        const auto setting = settings.value().find(record.key);
        if (setting != settings.value().end() && setting->second.needsTap()) continue;
        const auto app = allProcesses_.find(record.key);
        if (app == allProcesses_.end()) continue;
        bool applied = false;
        for (uint32_t index : app->second.processes) {
            const AudioStreamState* stream = deps_.hardware.state().stream(index);
            if (!stream || !holdsOurValue(record, *stream)) continue;
            restore(record, *stream);
            applied = true;
        }
        if (applied) {
            journal_.removeEnded(record.key);
            changed = true;
        }
    }
    if (changed) saveJournal();
}

bool MixerService::saveJournal() {
    // The retry dies with the service.
    return journalRetry_.saved(journal_.save(deps_.queue.now()), deps_.queue, [this] { saveJournal(); });
}

bool MixerService::holdsOurValue(const MixerJournalRecord& record, const AudioStreamState& stream) const {
    return ChannelVolumes::allEqual(stream.volumes, record.volume) && stream.muted == record.muted;
}

void MixerService::restore(const MixerJournalRecord& record, const AudioStreamState& stream) {
    ChannelVolumes::Volumes volumes = record.priorVolumes;
    if (volumes.size() != stream.volumes.size())
        volumes.assign(stream.volumes.size(), ChannelVolumes::max(record.priorVolumes));
    deps_.hardware.setStreamVolume(stream.index, volumes, nullptr);
    deps_.hardware.setStreamMute(stream.index, record.priorMuted, nullptr);
}

void MixerService::reconcile(bool outputChanged, bool retryFailed) {
    if (shutDown_) return;
    const AudioHardwareState& state = deps_.hardware.state();
    const std::string outputUID = state.sink(state.defaultSink) ? state.defaultSink : std::string();

    std::vector<std::string> ended;
    for (auto& [key, tap] : taps_) {
        const auto setting = settings.value().find(key);
        const bool wanted = setting != settings.value().end() && setting->second.needsTap();
        const auto app = allProcesses_.find(key);
        const bool keep = wanted && app != allProcesses_.end() && !outputChanged && !outputUID.empty() &&
                          outputUID == tap->outputUID() && asSet(tap->processes()) == asSet(app->second.processes);
        if (keep) continue;
        teardown(key, *tap, !(wanted && app != allProcesses_.end()));
        ended.push_back(key);
    }
    for (const auto& key : ended) {
        taps_.erase(key);
        silenceChecks_.erase(key);
        setState(key, std::nullopt);
    }

    for (const auto& [key, setting] : settings.value()) {
        if (!setting.needsTap()) continue;
        if (const auto tap = taps_.find(key); tap != taps_.end()) {
            const AppVolumeTap::Value value = valueFor(setting);
            if (!(value == tap->second->value())) {
                for (uint32_t index : tap->second->processes())
                    for (auto& record : journal_.records())
                        if (!record.ended && record.index == index && record.key == key) {
                            record.volume = value.volume;
                            record.muted = value.muted;
                        }
                saveJournal();
            }
            tap->second->retune(value, setting.gain());
            continue;
        }
        if (allProcesses_.count(key) == 0 || outputUID.empty() || building_.count(key)) continue;
        const auto current = states.value().find(key);
        if (current != states.value().end() && current->second.kind == MixerTapState::Kind::failed && !retryFailed)
            continue;
        build(key, setting, outputUID);
    }
    updateMonitor();
}

void MixerService::build(const std::string& key, const MixerSetting& setting, const std::string& outputUID) {
    const MixerApp& app = allProcesses_.at(key);
    const AppVolumeTap::Value value = valueFor(setting);
    const AudioHardwareState& state = deps_.hardware.state();
    // Journal every stream before its first change.
    for (uint32_t index : app.processes) {
        const AudioStreamState* stream = state.stream(index);
        if (!stream) continue;
        const int64_t pid = stream->processID().value_or(0);
        if (MixerJournalRecord* record = journal_.find(index, pid)) {
            record->volume = value.volume;
            record->muted = value.muted;
            continue;
        }
        MixerJournalRecord record{index, pid, key, stream->volumes, stream->muted, value.volume, value.muted, false};
        // A stream the server started at our value stands for the key's ended stream.
        if (const MixerJournalRecord* previous = journal_.ended(key); previous && holdsOurValue(*previous, *stream)) {
            record.priorVolumes = previous->priorVolumes;
            record.priorMuted = previous->priorMuted;
            journal_.removeEnded(key);
        }
        journal_.records().push_back(std::move(record));
    }
    if (!saveJournal()) {
        setState(key, MixerTapState::failed(AppVolumeTap::Failure{"save volume journal", -1}.text()));
        return;
    }
    setState(key, MixerTapState::starting());
    auto tap = std::make_unique<AppVolumeTap>(deps_.hardware, app.processes, outputUID, setting.gain());
    AppVolumeTap* raw = tap.get();
    building_[key] = std::move(tap);
    raw->build(value, [this, key, raw](std::optional<AppVolumeTap::Failure> failure) { tapBuilt(key, raw, failure); });
}

void MixerService::tapBuilt(const std::string& key, AppVolumeTap* raw, std::optional<AppVolumeTap::Failure> failure) {
    const auto it = building_.find(key);
    if (it == building_.end() || it->second.get() != raw || shutDown_) return;
    std::unique_ptr<AppVolumeTap> tap = std::move(it->second);
    building_.erase(it);
    if (failure) {
        const std::string text = failure->text();
        Log::app().error("mixer: %{public}s: %{public}s", key, text);
        teardown(key, *tap, true);
        setState(key, MixerTapState::failed(text));
        updateMonitor();
        return;
    }
    const auto setting = settings.value().find(key);
    if (setting == settings.value().end() || !setting->second.needsTap()) {
        teardown(key, *tap, true);
        setState(key, std::nullopt);
        return;
    }
    const float gain = setting->second.gain();
    Log::app().info("mixer: tapped %{public}s (%ld processes) at gain %f", key,
                    static_cast<int64_t>(tap->processes().size()), static_cast<double>(gain));
    taps_[key] = std::move(tap);
    setState(key, MixerTapState::running());
    silenceChecks_[key] = 0;
    reconcile(false, false);
    updateMonitor();
}

void MixerService::teardown(const std::string& key, AppVolumeTap& tap, bool giveBack) {
    tap.stop();
    const AudioHardwareState& state = deps_.hardware.state();
    for (uint32_t index : tap.processes()) {
        const MixerJournalRecord* record = nullptr;
        for (const auto& r : journal_.records())
            if (!r.ended && r.index == index && r.key == key) record = &r;
        if (!record) continue;
        const MixerJournalRecord copy = *record;
        const AudioStreamState* stream = state.stream(index);
        if (!stream || stream->processID().value_or(0) != copy.pid) {
            journal_.markEnded(copy.index, copy.pid);
            continue;
        }
        if (!giveBack) continue;  // a new tap takes the stream over
        // The mirror may not show our last write yet: a stream that shows any value this tap set,
        // or still its prior one, gets the prior back; one that shows another value was changed
        // by someone else, and theirs stands.
        const bool holdsPrior = stream->volumes == copy.priorVolumes && stream->muted == copy.priorMuted;
        const bool holdsOneOfOurs = stream->volumes.size() > 0 &&
                                    ChannelVolumes::allEqual(stream->volumes, stream->volumes[0]) &&
                                    tap.wrote({stream->volumes[0], stream->muted});
        if (holdsOurValue(copy, *stream) || holdsOneOfOurs || holdsPrior) restore(copy, *stream);
        journal_.remove(copy.index, copy.pid);
    }
    saveJournal();
}

void MixerService::setState(const std::string& key, std::optional<MixerTapState> state) {
    auto map = states.value();
    if (state)
        map[key] = *state;
    else
        map.erase(key);
    publishStateIfChanged(states, std::move(map));
}

void MixerService::setLevel(const std::string& key, double level) {
    if (std::isnan(level)) level = 0;
    level = std::clamp(level, 0.0, 1.0);
    const auto it = settings.value().find(key);
    const bool muted = it != settings.value().end() && it->second.muted && !(level > 0);
    update(key, MixerSetting(level, muted));
}

void MixerService::setVolume(const std::string& key, double volume) {
    setLevel(key, MixerSetting::forVolume(volume, false).level);
}

void MixerService::toggleMute(const std::string& key) {
    const auto it = settings.value().find(key);
    if (it != settings.value().end())
        update(key, MixerSetting(it->second.level, !it->second.muted));
    else
        update(key, MixerSetting(1.0, true));
}

void MixerService::resetLevel(const std::string& key) { update(key, MixerSetting(1.0, false)); }

void MixerService::openPrivacySettings() {
    Log::app().info("mixer: the sound server needs no recording permission for per-app volume");
}

void MixerService::update(const std::string& key, MixerSetting setting) {
    auto map = settings.value();
    if (setting.needsTap())
        map[key] = setting;
    else
        map.erase(key);
    settings.set(std::move(map));
    persist();
    // The rows follow the settings too (a paused app with a setting is listed).
    if (listening_)
        reload(false, true);
    else
        reconcile(false, true);
    // A key that no longer wants a change gives its ended streams' volume to its next streams.
    if (!setting.needsTap()) giveBackEnded();
}

void MixerService::persist() {
    std::map<std::string, MixerSetting> kept;
    for (const auto& [key, setting] : settings.value())
        if (!key.starts_with("pid:")) kept.emplace(key, setting);
    const nlohmann::json json = MixerSetting::mapToJson(kept);
    std::string text;
    try {
        text = json.dump();
    } catch (const nlohmann::json::exception&) {
        deps_.defaults.remove(kSettingsKey);
        return;
    }
    deps_.defaults.set(kSettingsKey, DefaultsValue(DefaultsValue::Data(text.begin(), text.end())));
}

void MixerService::updateMonitor() {
    if (!taps_.empty() && deps_.hardware.measuresLevels()) {
        if (!monitor_.isActive()) monitor_ = deps_.queue.scheduleRepeating(1.0, 0.1, [this] { checkLevels(); });
    } else {
        monitor_.cancel();
    }
}

void MixerService::checkLevels() {
    for (auto& [key, tap] : taps_) {
        const float peak = tap->gain()->peak.exchange(0.0f);
        const auto current = states.value().find(key);
        const bool running = current != states.value().end() && current->second.kind == MixerTapState::Kind::running;
        const bool silent = current != states.value().end() && current->second.kind == MixerTapState::Kind::silent;
        if (peak > 0) {
            silenceChecks_[key] = 0;
            if (!running) setState(key, MixerTapState::running());
            continue;
        }
        const auto app = allProcesses_.find(key);
        if (app == allProcesses_.end() || !app->second.playing) continue;
        if (++silenceChecks_[key] >= 3 && !silent) setState(key, MixerTapState::silent());
    }
}

void MixerService::shutdown(double seconds) {
    if (shutDown_) return;
    observation_.cancel();
    monitor_.cancel();
    const std::vector<MixerJournalRecord> changed = journal_.records();
    for (auto& [key, tap] : building_) teardown(key, *tap, true);
    for (auto& [key, tap] : taps_) teardown(key, *tap, true);
    building_.clear();
    taps_.clear();
    shutDown_ = true;
    if (deps_.hardware.flush(seconds)) return;
    // The server did not confirm the volumes given back in time: what was
    // changed stays in the journal, and the next start gives back whatever
    // still holds the mixer's value.
    journal_.records() = changed;
    saveJournal();
}

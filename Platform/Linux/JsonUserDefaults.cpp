#include "Platform/Linux/JsonUserDefaults.h"

#include "IslandCore/Foundation/Base64.h"
#include "Platform/AtomicFile.h"
#include "Platform/HomeFolder.h"
#include "Platform/OwnedFile.h"
#include "Platform/Log.h"
#include "Platform/WriteFailures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

namespace {

using json = nlohmann::json;

json encode(const DefaultsValue& value) {
    switch (value.kind()) {
    case DefaultsValue::Kind::boolean: return *value.boolValue();
    case DefaultsValue::Kind::integer: return *value.integerValue();
    case DefaultsValue::Kind::real: {
        const double d = *value.realValue();
        if (std::isnan(d)) return json{{"$real", "nan"}};
        if (std::isinf(d)) return json{{"$real", d > 0 ? "inf" : "-inf"}};
        return d;
    }
    case DefaultsValue::Kind::string: return *value.stringValue();
    case DefaultsValue::Kind::data: return json{{"$data", Base64::encode(*value.dataValue())}};
    case DefaultsValue::Kind::array: {
        json out = json::array();
        for (const auto& element : *value.arrayValue()) out.push_back(encode(element));
        return out;
    }
    case DefaultsValue::Kind::dictionary: {
        json out = json::object();
        const auto& dict = *value.dictionaryValue();
        for (const auto& [key, element] : dict) out[key] = encode(element);
        if (dict.size() == 1 && dict.begin()->first.starts_with('$')) return json{{"$dictionary", std::move(out)}};
        return out;
    }
    }
    return nullptr;
}

std::optional<DefaultsValue> decode(const json& j);

std::optional<DefaultsValue> decodeDictionary(const json& object) {
    DefaultsValue::Dictionary dict;
    for (const auto& [key, element] : object.items()) {
        auto decoded = decode(element);
        if (!decoded) return std::nullopt;
        dict.emplace(key, std::move(*decoded));
    }
    return DefaultsValue(std::move(dict));
}

std::optional<DefaultsValue> decode(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return DefaultsValue(j.get<bool>());
    case json::value_t::number_integer: return DefaultsValue(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return DefaultsValue(std::int64_t(u));
    }
    case json::value_t::number_float: return DefaultsValue(j.get<double>());
    case json::value_t::string: return DefaultsValue(j.get<std::string>());
    case json::value_t::array: {
        DefaultsValue::Array array;
        array.reserve(j.size());
        for (const auto& element : j) {
            auto decoded = decode(element);
            if (!decoded) return std::nullopt;
            array.push_back(std::move(*decoded));
        }
        return DefaultsValue(std::move(array));
    }
    case json::value_t::object: {
        if (j.size() == 1 && j.begin().key().starts_with('$')) {
            const std::string& tag = j.begin().key();
            const json& payload = j.begin().value();
            if (tag == "$data" && payload.is_string()) {
                auto data = Base64::decode(payload.get<std::string>());
                if (!data) return std::nullopt;
                return DefaultsValue(std::move(*data));
            }
            if (tag == "$real" && payload.is_string()) {
                const auto& name = payload.get_ref<const std::string&>();
                if (name == "nan") return DefaultsValue(std::numeric_limits<double>::quiet_NaN());
                if (name == "inf") return DefaultsValue(std::numeric_limits<double>::infinity());
                if (name == "-inf") return DefaultsValue(-std::numeric_limits<double>::infinity());
                return std::nullopt;
            }
            if (tag == "$dictionary" && payload.is_object()) return decodeDictionary(payload);
            return std::nullopt;
        }
        return decodeDictionary(j);
    }
    default: return std::nullopt;  // null, binary, discarded: nothing we write
    }
}

}  // namespace

std::filesystem::path JsonUserDefaults::defaultPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        base = xdg;
    else
        base = HomeFolder::path() / ".config";
    return base / "Korvid" / kFileName;
}

JsonUserDefaults::JsonUserDefaults(std::filesystem::path file, std::chrono::milliseconds firstPause)
    : file_(std::move(file)), firstPause_(firstPause) {
    load();
    try {
        writer_ = std::thread([this] { writeLoop(); });
    } catch (const std::system_error& e) {
        Log::app().error("Cannot start the writer of %{public}s: %{public}s", file_.filename().string(), e.what());
    }
}

JsonUserDefaults::~JsonUserDefaults() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) {
        writer_.join();
    } else if (!lastWriteSucceeded_) {
        wrote(write(values_));  // the last try of a failed write
    }
}

void JsonUserDefaults::wrote(bool ok) {
    lastWriteSucceeded_ = ok;
    failures_ = ok ? 0 : failures_ + 1;
    ++fileWrites_;
}

std::chrono::milliseconds JsonUserDefaults::pause() const {
    const double scale = WriteFailures::retryPause(failures_) / WriteFailures::kFirstPause;
    return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(firstPause_.count()) * scale));
}

void JsonUserDefaults::load() {
    AtomicFile::removeStaleTemporaries(file_.parent_path());
    const std::string name = file_.filename().string();
    // A file that cannot be used must survive the next write: it is moved aside then.
    const auto keep = [&](const char* reason, std::string_view why) {
        moveAsideReason_ = reason;
        Log::app().error(
            "%{public}s could not be used (%{public}s): the settings start from their defaults; the "
            "file is kept and moved aside before the first save",
            name, why);
    };
    const OwnedFile::Contents contents = OwnedFile::read(file_, kSizeLimit);
    if (contents.outcome == OwnedFile::Outcome::missing) return;
    if (contents.outcome == OwnedFile::Outcome::unusable) return keep("unreadable", contents.problem);
    const json root = json::parse(contents.bytes, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object() || !root.contains("format") || !root["format"].is_number_integer() ||
        !root.contains("values") || !root["values"].is_object())
        return keep("unreadable", root.is_discarded() ? "not valid JSON" : "not a settings file");
    if (root["format"].get<std::int64_t>() > kFormat) return keep("newer", "written by a newer version");
    bool dropped = false;
    for (const auto& [key, element] : root["values"].items()) {
        if (auto decoded = decode(element))
            values_.emplace(key, std::move(*decoded));  // no other thread runs yet
        else
            dropped = true;
    }
    if (dropped) {
        // The rest is used; the original file is kept too.
        moveAsideReason_ = "unreadable";
        Log::app().error(
            "%{public}s holds values that cannot be read: they start from their defaults; the file is "
            "kept and moved aside before the first save",
            name);
    }
}

std::optional<DefaultsValue> JsonUserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonUserDefaults::set(std::string_view key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    changedLocked();
}

void JsonUserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changedLocked();
}

std::vector<std::string> JsonUserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

void JsonUserDefaults::changedLocked() {
    ++generation_;
    if (writer_.joinable()) {
        if (openGroups_ == 0) changed_.notify_all();
        return;
    }
    // No writer thread: write in place, as long as no group is open.
    if (openGroups_ > 0) return;
    wrote(write(values_));
    writtenGeneration_ = generation_;
}

void JsonUserDefaults::beginChanges() {
    std::lock_guard lock(mutex_);
    ++openGroups_;
}

void JsonUserDefaults::endChanges() {
    std::lock_guard lock(mutex_);
    if (openGroups_ > 0 && --openGroups_ == 0 && generation_ != writtenGeneration_) {
        if (writer_.joinable()) {
            changed_.notify_all();
        } else {
            wrote(write(values_));
            writtenGeneration_ = generation_;
        }
    }
}

void JsonUserDefaults::flush() {
    std::unique_lock lock(mutex_);
    if (!writer_.joinable()) {
        if (generation_ != writtenGeneration_ || !lastWriteSucceeded_) {
            wrote(write(values_));
            writtenGeneration_ = generation_;
        }
        return;
    }
    const std::uint64_t target = generation_;
    // A failed write is owed even with nothing changed since: one more try,
    // which any write from now on is.
    const bool owed = !lastWriteSucceeded_;
    const std::int64_t tries = fileWrites_;
    if (owed) retryWanted_ = true;
    ++flushWaiters_;
    changed_.notify_all();
    written_.wait(lock, [&] { return writtenGeneration_ >= target && (!owed || fileWrites_ > tries); });
    --flushWaiters_;
}

bool JsonUserDefaults::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteSucceeded_;
}

std::int64_t JsonUserDefaults::fileWrites() const {
    std::lock_guard lock(mutex_);
    return fileWrites_;
}

void JsonUserDefaults::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A change waits while a group is open, unless someone flushes or the domain closes.
        const auto due = [&] { return generation_ != writtenGeneration_ && (openGroups_ == 0 || flushWaiters_ > 0); };
        // A write that failed stays pending: it is tried again at the next
        // change, after a pause that grows with each failure in a row, at a
        // flush, and once more when the domain closes.
        if (lastWriteSucceeded_)
            changed_.wait(lock, [&] { return stopping_ || retryWanted_ || due(); });
        else
            changed_.wait_for(lock, pause(), [&] { return stopping_ || retryWanted_ || due(); });
        const bool wanted = std::exchange(retryWanted_, false);
        const bool retry = !lastWriteSucceeded_ && (openGroups_ == 0 || stopping_ || wanted);
        if (!due() && !retry) {
            if (stopping_) return;
            continue;
        }
        // Changes made while this write runs go into the next one.
        const Values snapshot = values_;
        const std::uint64_t generation = generation_;
        lock.unlock();
        const bool ok = write(snapshot);
        lock.lock();
        wrote(ok);
        writtenGeneration_ = generation;
        written_.notify_all();
        if (stopping_ && !ok && generation_ == writtenGeneration_) return;  // that was the last try
    }
}

void JsonUserDefaults::moveAsideIfNeeded() {
    if (!moveAsideReason_) return;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
        const auto aside =
            OwnedFile::moveAside(file_, moveAsideReason_, static_cast<std::int64_t>(std::time(nullptr)), ec);
        if (ec) return;  // keep trying at the next write rather than overwrite it
        Log::app().error("Kept unusable %{public}s as %{public}s", file_.filename().string(),
                         aside.filename().string());
    }
    moveAsideReason_ = nullptr;
}

bool JsonUserDefaults::write(const Values& values) {
    // Logged once while the file keeps failing alike, and once when it is written again.
    auto fail = [&](std::string_view reason) {
        WriteFailures::failed(file_, reason);
        return false;
    };
    moveAsideIfNeeded();
    if (moveAsideReason_) return fail("the unreadable file could not be kept");  // never replace it

    json encoded = json::object();
    for (const auto& [key, value] : values) encoded[key] = encode(value);
    const std::string text =
        json{{"format", kFormat}, {"values", std::move(encoded)}}.dump(2, ' ', false, json::error_handler_t::replace) +
        "\n";

    // Settings are the user's own business: readable by the user only.
    if (const std::error_code error = AtomicFile::write(file_, text, 0600)) return fail(error.message());
    WriteFailures::succeeded(file_);
    return true;
}

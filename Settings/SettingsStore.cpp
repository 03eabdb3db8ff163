#include "Settings/SettingsStore.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "Platform/OwnedFile.h"
#include "Services/Shell/StoreFile.h"

SettingBase::SettingBase(SettingsStore& store, std::string key) : store_(store), key_(std::move(key)) {
    store_.settings_.push_back(this);
}

void SettingBase::willChange() { store_.objectWillChange_.send(std::monostate{}); }

UserDefaults& SettingBase::defaults() { return store_.defaults_; }

namespace SettingsJsonForms {

std::optional<HotKeyMap> HotKeys::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    HotKeyMap out;
    for (const auto& [action, raw] : json.items()) {
        auto combo = KeyCombo::fromJson(raw);
        if (!combo) return std::nullopt;
        out.emplace(action, *combo);
    }
    return out;
}

nlohmann::json HotKeys::encode(const HotKeyMap& value) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [action, combo] : value) out[action] = combo.toJson();
    return out;
}

std::optional<SectionSides> Sides::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    SectionSides out;
    for (const auto& [section, raw] : json.items()) {
        if (!raw.is_string()) return std::nullopt;
        auto side = satelliteSideFromString(raw.get_ref<const std::string&>());
        if (!side) return std::nullopt;
        out.emplace(section, *side);
    }
    return out;
}

nlohmann::json Sides::encode(const SectionSides& value) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [section, side] : value) out[section] = std::string(toString(side));
    return out;
}

std::optional<std::optional<WeatherLocation>> Weather::decode(const nlohmann::json& json) {
    if (json.is_null()) return std::nullopt;
    auto location = WeatherLocation::fromJson(json);
    if (!location) return std::nullopt;
    return std::optional<WeatherLocation>(std::move(*location));
}

nlohmann::json Weather::encode(const std::optional<WeatherLocation>& value) {
    return value ? value->toJson() : nlohmann::json(nullptr);
}

}  // namespace SettingsJsonForms

SettingsStore::SettingsStore(UserDefaults& defaults, const std::filesystem::path& supportFolder)
    : defaults_(defaults), apiClientsAllowed_(hasAllowedAPIClients(supportFolder)) {}

void SettingsStore::resetAll() {
    // One write of the domain for the whole reset, not one per key.
    UserDefaults::ChangeGroup group(defaults_);
    for (SettingBase* setting : settings_) defaults_.remove(setting->key());
    for (SettingBase* setting : settings_) setting->reset();
}

TrimColor SettingsStore::trimColor(IslandTrimStyle style) const {
    const auto& colors = islandTrimColors.value();
    auto it = colors.find(std::string(toString(style)));
    if (it == colors.end()) return TrimColor::standard;
    return trimColorFromString(it->second).value_or(TrimColor::standard);
}

const SettingsStore::HotKeyMap& SettingsStore::defaultHotKeys() {
    using M = KeyCombo::Modifiers;
    static const HotKeyMap keys{
        {"summonShelf", KeyCombo{1, M{M::control | M::option}}},
        {"addClipboardToShelf", KeyCombo{9, M{M::option | M::command}}},
        {"clipboardHistory", KeyCombo{9, M{M::control | M::option}}},
    };
    return keys;
}

const std::vector<std::string>& SettingsStore::defaultClipboardExcludedApps() {
    return ClipboardSupport::defaultExcludedApps();
}

namespace {

const char* const kAPIScopes[] = {"activities", "alerts", "island", "media", "nowplaying", "shelf", "events"};

// One entry of the API client registry with the members every client has.
bool isAPIClient(const nlohmann::json& client) {
    if (!client.is_object()) return false;
    for (const char* key : {"id", "name", "tokenHash"}) {
        auto it = client.find(key);
        if (it == client.end() || !it->is_string()) return false;
    }
    auto created = client.find("created");
    if (created == client.end() || !created->is_number()) return false;
    auto scopes = client.find("scopes");
    if (scopes == client.end() || !scopes->is_array()) return false;
    for (const auto& scope : *scopes) {
        if (!scope.is_string()) return false;
        const auto& name = scope.get_ref<const std::string&>();
        if (std::none_of(std::begin(kAPIScopes), std::end(kAPIScopes),
                         [&](const char* known) { return name == known; }))
            return false;
    }
    return true;
}

}  // namespace

bool SettingsStore::hasAllowedAPIClients(const std::filesystem::path& supportFolder) {
    // Only a registry that holds at least one well-formed client turns the local
    // listener on by default: a damaged file, "[]" or "null" does not.
    const OwnedFile::Contents contents = OwnedFile::read(supportFolder / "api-clients.json", StoreFile::kSmall);
    if (contents.outcome != OwnedFile::Outcome::read) return false;
    const auto json = nlohmann::json::parse(contents.bytes, nullptr, /*allow_exceptions=*/false);
    if (!json.is_array() || json.empty()) return false;
    return std::all_of(json.begin(), json.end(), isAPIClient);
}

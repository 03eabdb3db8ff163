#pragma once

// One setting of the settings store: a published value bound to one
// user-defaults key. It reads its key once, when it is made; every
// assignment signals the store's objectWillChange, announces the new value
// to subscribers (before it is stored), stores it and writes the key at once.

#include "Platform/Published.h"
#include "Platform/UserDefaults.h"

#include <string>
#include <string_view>
#include <utility>

class SettingsStore;

class SettingBase {
public:
    SettingBase(const SettingBase&) = delete;
    SettingBase& operator=(const SettingBase&) = delete;
    virtual ~SettingBase() = default;

    const std::string& key() const { return key_; }
    // Assigns the default through the ordinary assignment path.
    virtual void reset() = 0;
    virtual bool isDefault() const = 0;

protected:
    SettingBase(SettingsStore& store, std::string key);
    void willChange();
    UserDefaults& defaults();

    SettingsStore& store_;
    std::string key_;
};

template <typename T, typename Codec>
class Setting final : public SettingBase {
public:
    using Value = T;

    // Reads the key now: a missing key or an unreadable value gives `defaultValue`.
    Setting(SettingsStore& store, std::string key, T defaultValue)
        : Setting(store, std::move(key), defaultValue, defaultValue) {}

    // As above, but a missing or unreadable key gives `launchDefault`, while
    // a reset assigns `defaultValue`.
    Setting(SettingsStore& store, std::string key, T defaultValue, T launchDefault)
        : SettingBase(store, std::move(key)),
          default_(std::move(defaultValue)),
          published_(load(std::move(launchDefault))) {}

    const T& value() const { return published_.value(); }
    const T& defaultValue() const { return default_; }

    void set(T newValue) {
        willChange();
        published_.set(std::move(newValue));
        if (auto stored = Codec::write(published_.value()))
            defaults().set(key_, std::move(*stored));
        else
            defaults().remove(key_);
    }

    // The current value at once, then every assigned value (equal ones too).
    Publisher<T> publisher() const { return published_.publisher(); }
    [[nodiscard]] Cancellable sink(typename Publisher<T>::Subscriber subscriber) const {
        return published_.sink(std::move(subscriber));
    }

    void reset() override { set(default_); }
    bool isDefault() const override { return value() == default_; }

private:
    T load(T fallback) {
        auto stored = defaults().object(key_);
        if (!stored) return fallback;
        auto decoded = Codec::read(*stored);
        return decoded ? std::move(*decoded) : std::move(fallback);
    }

    T default_;
    Published<T> published_;
};

#include "Platform/UserDefaults.h"

namespace {

class InMemoryDefaults final : public UserDefaults {
public:
    std::optional<DefaultsValue> object(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view key, DefaultsValue value) override {
        values_.insert_or_assign(std::string(key), std::move(value));
    }
    void remove(std::string_view key) override {
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }
    std::vector<std::string> keys() const override {
        std::vector<std::string> out;
        for (const auto& [key, value] : values_) out.push_back(key);
        return out;
    }

private:
    std::map<std::string, DefaultsValue, std::less<>> values_;
};

}  // namespace

UserDefaults& UserDefaults::unavailable() {
    static InMemoryDefaults fallback;
    return fallback;
}

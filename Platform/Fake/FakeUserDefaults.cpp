#include "Platform/Fake/FakeUserDefaults.h"

std::optional<DefaultsValue> FakeUserDefaults::object(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FakeUserDefaults::set(std::string_view key, DefaultsValue value) {
    writes_.push_back({std::string(key), value});
    values_.insert_or_assign(std::string(key), std::move(value));
}

void FakeUserDefaults::remove(std::string_view key) {
    writes_.push_back({std::string(key), std::nullopt});
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

std::vector<std::string> FakeUserDefaults::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

void FakeUserDefaults::seed(std::string_view key, DefaultsValue value) {
    values_.insert_or_assign(std::string(key), std::move(value));
}

#include "Platform/LoginItem.h"

namespace {

class UnavailableLoginItem final : public LoginItem {
public:
    bool isEnabled() override { return false; }
    std::optional<std::string> setEnabled(bool) override { return std::string("Launching at login is not available."); }
};

}  // namespace

LoginItem& LoginItem::unavailable() {
    static UnavailableLoginItem item;
    return item;
}

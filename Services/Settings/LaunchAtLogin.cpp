#include "Services/Settings/LaunchAtLogin.h"

#include "Platform/LoginItem.h"

LaunchAtLogin::LaunchAtLogin(LoginItem& item) : item_(item), enabled_(item.isEnabled()) {}

void LaunchAtLogin::set(bool enabled) {
    if (auto failure = item_.setEnabled(enabled)) {
        error_ = std::move(failure);
        enabled_ = item_.isEnabled();
        return;
    }
    error_.reset();
    enabled_ = enabled;
}

#include "Services/Settings/SettingsNavigation.h"

SettingsNavigation& SettingsNavigation::shared() {
    static SettingsNavigation* navigation = new SettingsNavigation();  // kept for the process
    return *navigation;
}

#include "App/Features/CalendarFeature.h"

#include "Features/Calendar/CalendarViews.h"
#include "Features/Calendar/UserCalendar.h"
#include "Platform/SystemCalendar.h"
#include "Services/Calendar/CalendarModule.h"
#include "Services/Permissions/Permissions.h"

namespace {

// Seconds after start before the calendar section reads the calendars: the
// island comes up first, and the calendar server's client with the server's
// processes it starts follow once it is up. The meeting wing's lead time is
// minutes.
constexpr double kSettleDelay = 3;

}  // namespace

CalendarFeature::CalendarFeature(Backends backends)
    : workspace_(backends.workspace),
      permissions_(backends.permissions),
      store_(SystemCalendar::current().timeZoneID()),
      calendar_(
          {store_, backends.queue, backends.settings, backends.activities, backends.workspace,
           [&permissions = backends.permissions] { permissions.openPrivacySettings(OnboardingPermission::calendars); },
           [] { return UserCalendar::current(); }, kSettleDelay}) {
    permissions_.setCalendar(&calendar_);
}

CalendarFeature::~CalendarFeature() { permissions_.setCalendar(nullptr); }

FeatureRegistry::ModuleRef CalendarFeature::module() { return std::make_shared<CalendarModule>(&calendar_); }

void CalendarFeature::registerViews(FeatureRegistry& registry) {
    CalendarViews::registerViews(registry, {calendar_, workspace_});
}

#include "Services/Island/FeatureRegistry.h"

#include "Services/AIUsage/AIUsageModule.h"
#include "Services/Audio/AudioModule.h"
#include "Services/Calendar/CalendarModule.h"
#include "Services/Camera/CameraModule.h"
#include "Services/Clipboard/ClipboardModule.h"
#include "Services/Home/HomeModule.h"
#include "Services/Music/MusicModule.h"
#include "Services/Notes/NotesModule.h"
#include "Services/Notifications/NotificationsModule.h"
#include "Services/Quick/QuickModule.h"
#include "Services/Shelf/ShelfModule.h"
#include "Services/System/SystemModule.h"
#include "Services/Timers/TimerModule.h"
#include "Services/Watch/WatchModule.h"

#include <utility>

std::vector<FeatureRegistry::ModuleRef> FeatureRegistry::makeModules(const std::vector<ModuleRef>& given) {
    std::vector<ModuleRef> modules{
        std::make_shared<HomeModule>(),   std::make_shared<MusicModule>(),
        std::make_shared<ShelfModule>(),  std::make_shared<ClipboardModule>(),
        std::make_shared<TimerModule>(),  std::make_shared<CalendarModule>(),
        std::make_shared<NotesModule>(),  std::make_shared<SystemModule>(),
        std::make_shared<AudioModule>(),  std::make_shared<QuickModule>(),
        std::make_shared<WatchModule>(),  std::make_shared<AIUsageModule>(),
        std::make_shared<CameraModule>(), std::make_shared<NotificationsModule>(),
    };
    for (ModuleRef& module : modules)
        for (const ModuleRef& own : given)
            if (own && own->id() == module->id()) module = own;
    return modules;
}

FeatureRegistry::FeatureRegistry(std::vector<ModuleRef> modules) : modules_(std::move(modules)) {}

std::vector<std::string> FeatureRegistry::ids() const {
    std::vector<std::string> ids;
    ids.reserve(modules_.size());
    for (const ModuleRef& module : modules_) ids.push_back(module->id());
    return ids;
}

FeatureRegistry::ModuleRef FeatureRegistry::module(std::string_view id) const {
    for (const ModuleRef& module : modules_)
        if (module->id() == id) return module;
    return nullptr;
}

bool FeatureRegistry::setViewFactory(std::string_view id, FeatureViewFactory factory) {
    const ModuleRef target = module(id);
    if (!target) return false;
    target->setViewFactory(std::move(factory));
    return true;
}

void FeatureRegistry::deactivateAll() {
    for (const ModuleRef& module : modules_) module->setActive(false);
}

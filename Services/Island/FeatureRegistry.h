#pragma once

// The fourteen island sections, made once in a fixed order. The order is the
// list of known section ids and the default section order. Lookups are by
// exact id. Main thread only.
//
//   FeatureRegistry registry(FeatureRegistry::makeModules());
//   if (auto module = registry.module("shelf")) module->setActive(true);

#include "Services/Island/FeatureModule.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FeatureRegistry {
public:
    using ModuleRef = std::shared_ptr<FeatureModule>;

    // The fourteen modules of the application, in section order; a module
    // in `given` (a feature's own, made over its services) takes the place of
    // the standard one with the same id.
    static std::vector<ModuleRef> makeModules(const std::vector<ModuleRef>& given = {});

    explicit FeatureRegistry(std::vector<ModuleRef> modules);
    FeatureRegistry(const FeatureRegistry&) = delete;
    FeatureRegistry& operator=(const FeatureRegistry&) = delete;

    const std::vector<ModuleRef>& modules() const { return modules_; }
    // The ids of the modules, in order.
    std::vector<std::string> ids() const;

    // The first module whose id equals `id` exactly (letter case and blanks
    // count); null for any other id, the empty one included.
    ModuleRef module(std::string_view id) const;

    // Gives the module with that id its view factory; false (and nothing
    // kept) when no module has the id.
    bool setViewFactory(std::string_view id, FeatureViewFactory factory);

    // setActive(false) on every module, in order, active or not: the island's
    // shut-down.
    void deactivateAll();

private:
    std::vector<ModuleRef> modules_;
};

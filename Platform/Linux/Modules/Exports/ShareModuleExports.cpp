// The one exported function of libKorvidShare.so: the table that
// BackendModule looks up after loading the module.

#include "Platform/Linux/Modules/GioApplicationRegistry.h"
#include "Platform/Linux/ShareModuleEntry.h"

namespace {

const ShareModuleEntry kEntry{
    .header = {ShareModuleEntry::kVersion, sizeof(ShareModuleEntry), &ModuleLog::connect},
    .applicationsFor = &GioApplicationRegistry::applicationsFor,
    .open = &GioApplicationRegistry::open,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ShareModuleEntry* korvidShareModule() { return &kEntry; }

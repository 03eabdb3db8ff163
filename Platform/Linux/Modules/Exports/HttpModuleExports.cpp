// The one exported function of libKorvidHttp.so: the table that BackendModule
// looks up after loading the module.

#include "Platform/Linux/HttpModuleEntry.h"
#include "Platform/Linux/Modules/CurlHttpClient.h"

namespace {

const HttpModuleEntry kEntry{
    .header = {HttpModuleEntry::kVersion, sizeof(HttpModuleEntry), &ModuleLog::connect},
    .httpClient = [](MainQueue& queue) -> std::unique_ptr<HttpClient> {
        return std::make_unique<CurlHttpClient>(queue);
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const HttpModuleEntry* korvidHttpModule() { return &kEntry; }

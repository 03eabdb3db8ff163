#include "Platform/Linux/EngineModule.h"

#include "Platform/Log.h"
#include "Platform/ThisProcess.h"

#include <dlfcn.h>

EngineModule& EngineModule::program() {
    static EngineModule module(ThisProcess::programFolder().parent_path() / "lib" / kFileName);
    return module;
}

EngineModule::EngineModule(std::filesystem::path file) : file_(std::move(file)) {}

const EngineModuleEntry* EngineModule::entry() {
    std::call_once(loaded_, [this] { load(); });
    return entry_;
}

std::string EngineModule::failure() {
    entry();
    return failure_;
}

void EngineModule::load() {
    // Never closed: the engines made from it keep running its code.
    void* handle = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        failure_ = "cannot load " + file_.string() + ": " + (reason ? reason : "unknown error");
    } else if (auto* function =
                   reinterpret_cast<EngineModuleEntryFunction>(::dlsym(handle, EngineModuleEntry::kEntryName));
               !function) {
        failure_ = "cannot load " + file_.string() + ": no " + EngineModuleEntry::kEntryName;
    } else if (const EngineModuleEntry* entry = function();
               !entry || entry->version != EngineModuleEntry::kVersion || entry->size != sizeof(EngineModuleEntry)) {
        failure_ = "cannot load " + file_.string() + ": built for another version of Korvid";
    } else {
        entry->connectLog(&Log::write);
        entry_ = entry;
        return;
    }
    Log::app().error("The image, PDF and text engines are unavailable: %{public}s", failure_);
}

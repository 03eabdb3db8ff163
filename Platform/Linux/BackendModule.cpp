#include "Platform/Linux/BackendModule.h"

#include "Platform/Log.h"
#include "Platform/ThisProcess.h"

#include <dlfcn.h>

BackendModule::BackendModule(Spec spec) : spec_(std::move(spec)) {}

std::filesystem::path BackendModule::programFile(const std::string& fileName) {
    return ThisProcess::programFolder().parent_path() / "lib" / fileName;
}

const ModuleEntryHeader* BackendModule::header() {
    std::call_once(loaded_, [this] { load(); });
    return header_;
}

std::string BackendModule::failure() {
    header();
    return failure_;
}

bool BackendModule::tried() const { return tried_; }

void BackendModule::load() {
    tried_ = true;
    const std::string file = spec_.file.string();
    using EntryFunction = const ModuleEntryHeader* (*)();
    // Never closed: the backends made from it keep running its code.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        failure_ = "cannot load " + file + ": " + (reason ? reason : "unknown error");
    } else if (auto* function = reinterpret_cast<EntryFunction>(::dlsym(handle, spec_.entryName.c_str())); !function) {
        failure_ = "cannot load " + file + ": no " + spec_.entryName;
    } else if (const ModuleEntryHeader* table = function();
               !table || table->version != spec_.version || table->size != spec_.size || !table->connectLog) {
        failure_ = "cannot load " + file + ": built for another version of Korvid";
    } else {
        table->connectLog(&Log::write);
        header_ = table;
        Log::app().info("%{public}s loaded from %{public}s", spec_.feature, file);
        return;
    }
    Log::app().error("%{public}s is unavailable: %{public}s", spec_.feature, failure_);
}

#include "Platform/Linux/EngineModule.h"

#include <utility>

EngineModule& EngineModule::program() {
    static EngineModule module(BackendModule::programFile(kFileName));
    return module;
}

EngineModule::EngineModule(std::filesystem::path file)
    : LoadableModule(std::move(file), "The image, PDF and text engine module") {}

#pragma once

// The engine module: libKorvidEngines.so, the shelf's image, text
// recognition, subject, PDF and archive engines with the libraries they need
// (libvips, Tesseract, OpenCV, poppler, qpdf, libarchive), which the program
// itself does not link. It is a module as BackendModule loads them: opened at
// the first use of any of its engines, from whichever thread asks first, and
// never closed; a module that cannot be loaded is logged once and every later
// call answers none at once.
//
// The engines are reached through the Module… backends (ModuleImageCodec,
// ModuleTextRecognizer, ModuleSubjectMasker, ModulePdfDocuments,
// ModuleArchiveExtractor), which make their engine from the module at their
// first call. `LoadedEngine` is that shared part.

#include "Platform/EngineUnavailable.h"
#include "Platform/Linux/BackendModule.h"
#include "Platform/Linux/EngineModuleEntry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

class EngineModule final : public LoadableModule<EngineModuleEntry> {
public:
    static constexpr const char* kFileName = EngineModuleEntry::kFileName;

    // The module of the running program: lib/libKorvidEngines.so beside the
    // program's bin/ folder, as the build lays them out.
    static EngineModule& program();

    explicit EngineModule(std::filesystem::path file);
};

// One engine of the module, made at the first call of `get` or `required`
// from any thread and kept for the backend's life.
template <class Engine>
class LoadedEngine {
public:
    using Make = std::function<std::unique_ptr<Engine>(const EngineModuleEntry&)>;

    LoadedEngine(EngineModule& module, Make make) : module_(module), make_(std::move(make)) {}

    // The engine; nullptr when the module cannot be loaded.
    Engine* get() {
        std::call_once(made_, [this] {
            if (const EngineModuleEntry* entry = module_.entry()) engine_ = make_(*entry);
        });
        return engine_.get();
    }

    // The engine; throws EngineUnavailable naming the module's failure when
    // the module cannot be loaded.
    Engine& required() {
        if (Engine* engine = get()) return *engine;
        throw EngineUnavailable(module_.failure());
    }

private:
    EngineModule& module_;
    const Make make_;
    std::once_flag made_;
    std::unique_ptr<Engine> engine_;
};

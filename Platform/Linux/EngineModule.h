#pragma once

// The engine module: libKorvidEngines.so, the shelf's image, text
// recognition, subject, PDF and archive engines with the libraries they need
// (libvips, Tesseract, OpenCV, poppler, qpdf, libarchive), which the program
// itself does not link. It is loaded with dlopen at the first use of any of
// its engines, so a program that never uses them never maps those libraries.
//
// Loading happens once per EngineModule, on whichever thread asks first
// (the others wait for it), and is never undone: the engines' code stays
// mapped for as long as the process runs. A missing file, a file that is no
// module, or a module of another build counts as unavailable: logged once,
// with the reason, and every later call answers none at once.
//
// The engines are reached through the Module… backends (ModuleImageCodec,
// ModuleTextRecognizer, ModuleSubjectMasker, ModulePdfDocuments,
// ModuleArchiveExtractor), which make their engine from the module at their
// first call. `LoadedEngine` is that shared part.

#include "Platform/EngineUnavailable.h"
#include "Platform/Linux/EngineModuleEntry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class EngineModule {
public:
    static constexpr const char* kFileName = "libKorvidEngines.so";

    // The module of the running program: lib/libKorvidEngines.so beside the
    // program's bin/ folder, as the build lays them out.
    static EngineModule& program();

    explicit EngineModule(std::filesystem::path file);
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // The module's table, loading the module at the first call; nullptr when
    // it cannot be loaded. Safe from any thread.
    const EngineModuleEntry* entry();
    // Why the module could not be loaded; "" while it loaded or was not tried.
    std::string failure();

private:
    void load();

    const std::filesystem::path file_;
    std::once_flag loaded_;
    const EngineModuleEntry* entry_ = nullptr;
    std::string failure_;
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

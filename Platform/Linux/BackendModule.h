#pragma once

// A backend module: a shared library of Korvid's own build (lib/<name> beside
// the program's bin/ folder) holding backends over heavy system libraries
// (the shelf's file engines, the calendar server's client, libcurl,
// libcanberra, GIO, the sound server's client), opened with dlopen at the
// backend's first use so that a Korvid that never uses the feature never maps
// those libraries. This is the one loader of every module.
//
// The module exports one function, the entry's name, answering a table that
// starts with a ModuleEntryHeader; the version and the table's size tell a
// module of another build apart, which the loader refuses.
//
// Loading happens once per BackendModule, on whichever thread asks first (the
// others wait for it), and is never undone. A successful load is logged
// (info) with the file; a missing file, a file that is no module, or a module
// of another build counts as unavailable: logged once as an error naming the
// feature and the reason, and every later call answers none at once.
//
//   LoadableModule<CalendarModuleEntry> module(BackendModule::programFile("libKorvidCalendar.so"), "The calendar client");
//   if (const CalendarModuleEntry* entry = module.entry()) store = entry->calendarStore(zone);

#include "Platform/Linux/ModuleEntryHeader.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>

class BackendModule {
public:
    struct Spec {
        std::filesystem::path file;
        std::string entryName;  // the exported function
        int version = 0;
        std::size_t size = 0;  // of the whole table
        std::string feature;  // what the log lines name: "The calendar client"
    };

    explicit BackendModule(Spec spec);
    BackendModule(const BackendModule&) = delete;
    BackendModule& operator=(const BackendModule&) = delete;

    // `fileName` in lib/ beside the running program's bin/ folder.
    static std::filesystem::path programFile(const std::string& fileName);

    const std::filesystem::path& file() const { return spec_.file; }
    // The module's table, loading the module at the first call; nullptr when
    // it cannot be loaded. Safe from any thread.
    const ModuleEntryHeader* header();
    // Why the module could not be loaded; "" while it loaded or was not tried.
    std::string failure();
    // Whether a load was tried (and so the library may be mapped).
    bool tried() const;

private:
    void load();

    const Spec spec_;
    std::once_flag loaded_;
    std::atomic<bool> tried_ = false;
    const ModuleEntryHeader* header_ = nullptr;
    std::string failure_;
};

// A BackendModule whose table is `Entry`: a standard-layout struct that starts
// with `ModuleEntryHeader header` and declares kFileName, kEntryName and
// kVersion.
template <class Entry>
class LoadableModule {
public:
    LoadableModule(std::filesystem::path file, std::string feature)
        : module_({std::move(file), Entry::kEntryName, Entry::kVersion, sizeof(Entry), std::move(feature)}) {}

    // The module of the running program: Entry::kFileName in its lib/ folder.
    explicit LoadableModule(std::string feature)
        : LoadableModule(BackendModule::programFile(Entry::kFileName), std::move(feature)) {}

    const std::filesystem::path& file() const { return module_.file(); }
    // The table; nullptr when the module cannot be loaded. Safe from any thread.
    const Entry* entry() {
        static_assert(offsetof(Entry, header) == 0, "the table starts with its header");
        return reinterpret_cast<const Entry*>(module_.header());
    }
    std::string failure() { return module_.failure(); }
    bool tried() const { return module_.tried(); }

private:
    BackendModule module_;
};

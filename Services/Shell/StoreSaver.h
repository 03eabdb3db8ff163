#pragma once

// Saves one store's file on a thread of its own, so that encoding and
// writing a large store (the clipboard history reaches hundreds of MB) never
// holds the main thread, and a quit can wait for the save without the
// watchdog's limit cutting it (each save counts as one of Korvid's own,
// OwnSaves, from the moment it is handed over until it has run; only the
// quit's ceiling, App/TerminationSignals, cuts a save that never ends).
//
// save() hands over a job that encodes what it captured and writes the file
// (through AppPaths::writeJSON); it runs on the saver's thread and must touch
// nothing else. A job handed over while an earlier one still waits takes its
// place (the newer state is the one to keep); one handed over while a job
// runs waits for it. flush() and destruction wait until every job handed over
// so far has run. The thread starts at the first save.
//
// A job that fails with an exception (of any kind: running out of memory
// while a large store is encoded is the likely one) is logged in one line,
// "A store's save failed: <what>; its file stays as it was", and goes no
// further: the file is as the job left it, which is as it was, since a write
// that did not finish replaces nothing. Its save stops counting as under way,
// and the saver goes on with the jobs after it.
//
//   saver_.save([entries = entries_.value(), file] { AppPaths::writeJSON(encode(entries), file); });

#include "Platform/OwnSaves.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class StoreSaver {
public:
    StoreSaver() = default;
    ~StoreSaver();
    StoreSaver(const StoreSaver&) = delete;
    StoreSaver& operator=(const StoreSaver&) = delete;

    // Any thread.
    void save(std::function<void()> job);
    // Waits until every job handed over before the call has run. Any thread but the saver's.
    void flush();
    // How many jobs have run (tests).
    int saves() const;

private:
    void run();

    struct Pending {
        std::function<void()> job;
        OwnSaves::Scope saving;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Pending> pending_;
    bool running_ = false;
    bool stopping_ = false;
    int saves_ = 0;
    std::thread thread_;
};

#include "countwell/tallyloom-core/cycle/ChildProcessGroups.h"

#include <array>
#include <atomic>
#include <csignal>

namespace tallyloom::ChildProcessGroups {
namespace {

std::array<std::atomic<pid_t>, kCapacity> g_groups{};

void on_terminate(int signal_number) {
    end_all_groups();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

bool add(pid_t process_group) {
    if (process_group <= 0) return false;
    for (auto& slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, process_group)) return true;
    }
    return false;
}

void remove(pid_t process_group) {
    for (auto& slot : g_groups) {
        pid_t expected = process_group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

void end_all_groups() {
    for (auto& slot : g_groups) {
        const pid_t group = slot.load();
        if (group > 0) ::kill(-group, SIGKILL);
    }
}

void install_termination_handler() {
    struct sigaction action {};
    action.sa_handler = on_terminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tallyloom::ChildProcessGroups

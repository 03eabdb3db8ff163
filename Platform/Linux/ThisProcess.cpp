#include "Platform/ThisProcess.h"

#include <system_error>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ThisProcess {

std::int64_t id() { return static_cast<std::int64_t>(::getpid()); }

std::uint32_t userID() { return static_cast<std::uint32_t>(::getuid()); }

std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

void setThreadNice(int nice) { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice); }

}  // namespace ThisProcess

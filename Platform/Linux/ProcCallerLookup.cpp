#include "Platform/Linux/ProcCallerLookup.h"

#include "IslandCore/API/APIPeer.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::optional<std::string> readLink(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<size_t>(n));
}

bool isNumber(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The process, other than ours, holding a descriptor linked to `link`.
std::optional<std::string> ownerOf(const std::string& proc, const std::string& link,
                                   std::chrono::steady_clock::time_point deadline) {
    const std::string self = std::to_string(::getpid());
    DIR* processes = ::opendir(proc.c_str());
    if (!processes) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* process = ::readdir(processes)) {
        if (!isNumber(process->d_name) || self == process->d_name) continue;
        if (std::chrono::steady_clock::now() > deadline) break;
        const std::string fdFolder = proc + "/" + process->d_name + "/fd";
        DIR* fds = ::opendir(fdFolder.c_str());
        if (!fds) continue;  // another user's process, or gone
        while (dirent* fd = ::readdir(fds)) {
            if (!isNumber(fd->d_name)) continue;
            if (readLink(fdFolder + "/" + fd->d_name) == link) {
                found = process->d_name;
                break;
            }
        }
        ::closedir(fds);
        if (found) break;
    }
    ::closedir(processes);
    return found;
}

}  // namespace

ProcCallerLookup::ProcCallerLookup(MainQueue& queue, std::filesystem::path procRoot)
    : queue_(queue), procRoot_(std::move(procRoot)) {}

CallerInfo ProcCallerLookup::find(const std::filesystem::path& procRoot, uint16_t callerPort, uint16_t serverPort,
                                  double deadlineSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(deadlineSeconds));
    CallerInfo info;
    std::ifstream in(procRoot / "net" / "tcp");
    if (!in) return info;
    std::stringstream table;
    table << in.rdbuf();
    const auto socket = APIPeer::callerSocket(table.str(), callerPort, serverPort);
    if (!socket) return info;
    info.uid = socket->uid;
    const auto pid = ownerOf(procRoot.string(), APIPeer::socketLink(socket->inode), deadline);
    if (!pid) return info;
    info.program = readLink((procRoot / *pid / "exe").string());
    return info;
}

void ProcCallerLookup::lookup(uint16_t callerPort, uint16_t serverPort, std::function<void(CallerInfo)> completion) {
    AliveToken::Guard life = alive_.guard();
    MainQueue* queue = &queue_;
    worker_.post([life, queue, root = procRoot_, callerPort, serverPort, completion = std::move(completion)] {
        CallerInfo info = find(root, callerPort, serverPort);
        queue->post([life, info = std::move(info), completion] {
            if (life) completion(info);
        });
    });
}

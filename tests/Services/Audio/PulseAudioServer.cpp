#include "PulseAudioServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLIN, 0};  // our end is non-blocking: wait for more or the end
            if (::poll(&p, 1, 20000) <= 0) break;
        } else {
            break;
        }
    }
    return out;
}

bool accepts(const std::filesystem::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

PulseAudioServer::PulseAudioServer() {
    char pattern[] = "/tmp/korvid-pa-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) folder_ = made;
    socket_ = folder_ / "native";
}

PulseAudioServer::~PulseAudioServer() {
    stop();
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

bool PulseAudioServer::installed() {
    return ::access("/usr/bin/pulseaudio", X_OK) == 0 && ::access("/usr/bin/pactl", X_OK) == 0;
}

std::map<std::string, std::string> PulseAudioServer::clientEnvironment() const {
    return {{"PULSE_SERVER", address()},
            {"XDG_RUNTIME_DIR", (folder_ / "run").string()},
            {"HOME", (folder_ / "home").string()},
            {"PULSE_COOKIE", (folder_ / "cookie").string()}};
}

bool PulseAudioServer::start() {
    if (folder_.empty()) {
        failure_ = "no temporary folder";
        return false;
    }
    std::filesystem::create_directories(folder_ / "run");
    std::filesystem::create_directories(folder_ / "home");
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    std::ofstream(folder_ / "default.pa")
        << "load-module module-null-sink sink_name=alpha sink_properties=device.description=Alpha\n"
        << "load-module module-null-sink sink_name=beta sink_properties=device.description=Beta\n"
        << "load-module module-stream-restore\n"
        << "load-module module-native-protocol-unix socket=" << socket_.string() << " auth-anonymous=1\n";

    ChildProcessOptions options;
    options.executable = "/usr/bin/pulseaudio";
    options.arguments = {"-n",
                         "--daemonize=no",
                         "--exit-idle-time=-1",
                         "--use-pid-file=no",
                         "--disable-shm=yes",
                         "-F",
                         (folder_ / "default.pa").string(),
                         "--log-target=stderr"};
    options.environment = clientEnvironment();
    options.environment.erase("PULSE_SERVER");
    options.error = ChildProcessOptions::Stream::null;
    std::error_code error;
    process_ = ChildProcess::spawn(options, error);
    if (!process_) {
        failure_ = "pulseaudio could not be started: " + error.message();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (process_->exitStatusIfExited()) {
            failure_ = "pulseaudio exited at start";
            process_.reset();
            return false;
        }
        if (accepts(socket_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    failure_ = "pulseaudio did not open its socket";
    stop();
    return false;
}

void PulseAudioServer::stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    process_->reap();
    process_.reset();
    std::error_code error;
    std::filesystem::remove(socket_, error);
}

std::unique_ptr<ChildProcess> PulseAudioServer::spawn(const std::string& program,
                                                      const std::vector<std::string>& arguments, bool pipes) const {
    ChildProcessOptions options;
    options.executable = program;
    options.arguments = arguments;
    options.environment = clientEnvironment();
    if (pipes) {
        options.input = ChildProcessOptions::Stream::pipe;
        options.output = ChildProcessOptions::Stream::pipe;
    }
    std::error_code error;
    return ChildProcess::spawn(options, error);
}

std::string PulseAudioServer::run(const std::string& program, const std::vector<std::string>& arguments) const {
    ChildProcessOptions options;
    options.executable = program;
    options.arguments = arguments;
    options.environment = clientEnvironment();
    options.environment["LC_ALL"] = "C";
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return {};
    const std::string out = readAll(child->output().get());
    child->reap();
    return out;
}

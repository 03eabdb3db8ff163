#include "Platform/Linux/DesktopMotion.h"

#include "IslandCore/Settings/ReduceMotionSupport.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/HomeFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace DesktopMotion {

namespace {

std::optional<bool> askGSettings() {
    const auto program = ChildProcess::findProgram("gsettings");
    if (!program) return std::nullopt;
    ChildProcessOptions options;
    options.executable = *program;
    options.arguments = {"get", "org.gnome.desktop.interface", "enable-animations"};
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return std::nullopt;
    std::string output;
    char buffer[128];
    pollfd watch{child->output().get(), POLLIN, 0};
    while (output.size() < 256 && ::poll(&watch, 1, 1000) > 0) {
        const ssize_t count = ::read(watch.fd, buffer, sizeof buffer);
        if (count <= 0) break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    const auto status = child->reapWithin(1.0);
    if (!status || *status != 0) return std::nullopt;  // the child is killed as it goes
    return ReduceMotionSupport::fromGSettings(output);
}

std::filesystem::path kdeGlobalsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && std::filesystem::path(config).is_absolute())
        return std::filesystem::path(config) / "kdeglobals";
    return HomeFolder::path() / ".config" / "kdeglobals";
}

}  // namespace

bool reduceMotion(const std::filesystem::path& kdeGlobals, bool askGnome) {
    // Either desktop's setting asks for it (GNOME's schema may be installed under KDE too).
    if (askGnome && askGSettings().value_or(false)) return true;
    std::ifstream file(kdeGlobals, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return ReduceMotionSupport::fromKdeGlobals(text.str()).value_or(false);
}

bool reduceMotion() { return reduceMotion(kdeGlobalsPath(), true); }

}  // namespace DesktopMotion

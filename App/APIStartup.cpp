#include "App/APIStartup.h"

#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include <chrono>
#include <unistd.h>

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

APIStartup::APIStartup(MainQueue& queue, SettingsStore& settings, LiveActivityCenter& centre, Workspace& workspace,
                       std::unique_ptr<APIMusic> music, std::unique_ptr<APIShelf> shelf)
    : listener_(queue),
      callers_(queue),
      consent_(queue, presenter_),
      music_(music ? std::move(music) : APIMusic::silent()),
      shelf_(shelf ? std::move(shelf) : APIShelf::closed()),
      activities_({queue, centre, sounds_, workspace, consent_}),
      server_({queue, listener_, callers_, consent_, activities_, *music_, *shelf_, monotonicSeconds,
               APITokens::systemRandom()},
              [&settings] {
                  APIServer::Configuration configuration;
                  configuration.supportFolder = AppPaths::support();
                  configuration.version = KORVID_VERSION;
                  configuration.pid = ::getpid();
                  configuration.uid = ::getuid();
                  configuration.apiEnabled = [&settings] { return settings.apiEnabled.value(); };
                  return configuration;
              }()),
      shared_(server_) {}

APIStartup::~APIStartup() = default;

std::filesystem::path APIStartup::helpersFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

#include "App/Features/APIFeature.h"

#include "Platform/ThisProcess.h"
#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include <chrono>

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

APIFeature::APIFeature(Backends backends)
    : listener_(backends.queue),
      callers_(backends.queue),
      consent_(backends.queue, presenter_),
      music_(backends.music ? std::move(backends.music) : APIMusic::silent()),
      shelf_(backends.shelf ? std::move(backends.shelf) : APIShelf::closed()),
      activities_({backends.queue, backends.activities, backends.sounds, backends.workspace, consent_}),
      server_({backends.queue, listener_, callers_, consent_, activities_, *music_, *shelf_, monotonicSeconds,
               APITokens::systemRandom()},
              [&settings = backends.settings] {
                  APIServer::Configuration configuration;
                  configuration.supportFolder = AppPaths::support();
                  configuration.version = KORVID_VERSION;
                  configuration.pid = ThisProcess::id();
                  configuration.uid = ThisProcess::userID();
                  configuration.apiEnabled = [&settings] { return settings.apiEnabled.value(); };
                  return configuration;
              }()) {}

#include "App/Features/AudioFeature.h"

#include "Features/Audio/AudioSectionViews.h"
#include "Platform/ThisProcess.h"
#include "Services/Audio/AudioModule.h"

AudioFeature::AudioFeature(Backends backends)
    : audio_(backends.hardware),
      mixer_({backends.hardware, backends.queue, backends.defaults,
              backends.supportFolder / MixerService::kJournalFileName, ThisProcess::id(),
              MixerService::workspaceLookup(backends.workspace)}) {}

FeatureRegistry::ModuleRef AudioFeature::module() {
    return std::make_shared<AudioModule>([this] {
        started_ = true;
        audio_.start();
        mixer_.start();
    });
}

void AudioFeature::registerViews(FeatureRegistry& registry) {
    AudioSectionViews::registerViews(registry, audio_, mixer_);
}

void AudioFeature::stop() {
    // A mixer that never started changed nothing and has no sound server to
    // wait for. A server that does not take the volumes back within moments
    // is not waited for longer: the next start gives back what is left.
    if (started_) mixer_.shutdown(kQuitFlushSeconds);
}

#pragma once

// SubjectMasker of the engine module (GrabCutSubjectMasker), loaded at the
// first call, which throws EngineUnavailable when the module cannot be
// loaded. Safe from any thread.

#include "Platform/Linux/EngineModule.h"
#include "Platform/SubjectMasker.h"

class ModuleSubjectMasker final : public SubjectMasker {
public:
    explicit ModuleSubjectMasker(EngineModule& module = EngineModule::program());

    std::optional<std::vector<std::uint8_t>> subjectMask(const RasterImage& image) override;

private:
    LoadedEngine<SubjectMasker> engine_;
};

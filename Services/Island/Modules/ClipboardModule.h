#pragma once

#include "Services/Island/FeatureModule.h"

// The clipboard history section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class ClipboardModule final : public BasicFeatureModule {
public:
    ClipboardModule() : BasicFeatureModule({"clipboard", "Clipboard", "doc.on.clipboard.fill", SectionSizeClass::large, true}) {}
};

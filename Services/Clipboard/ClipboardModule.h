#pragma once

// The clipboard history section: while the section is among the island's
// sections the clipboard service records (start), otherwise it does not (stop).

#include "Services/Island/FeatureModule.h"

class ClipboardModule final : public BasicFeatureModule {
public:
    ClipboardModule()
        : BasicFeatureModule({"clipboard", "Clipboard", "doc.on.clipboard.fill", SectionSizeClass::large, true}) {}
    void setActive(bool active) override;
};

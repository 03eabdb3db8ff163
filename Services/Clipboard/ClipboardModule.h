#pragma once

// The clipboard history section: while the section is among the island's
// sections the clipboard service records (start), otherwise it does not (stop).

#include "Services/Island/FeatureModule.h"

class ClipboardService;

class ClipboardModule final : public BasicFeatureModule {
public:
    // Without a service (the registry's standard module) activation does
    // nothing. The service must outlive the module.
    explicit ClipboardModule(ClipboardService* service = nullptr)
        : BasicFeatureModule({"clipboard", "Clipboard", "doc.on.clipboard.fill", SectionSizeClass::large, true}),
          service_(service) {}
    void setActive(bool active) override;

private:
    ClipboardService* service_;
};

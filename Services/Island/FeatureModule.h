#pragma once

// One island section (home, music, shelf, …): a long-lived object that tells
// the island its id, title and symbol, builds the section's views on request,
// says how large its full view should be, whether it needs the keyboard and
// whether it has a badge, and is told when its section joins or leaves the
// island. The island holds modules as shared references and compares nothing
// but their id. Main thread only.
//
// A feature joins the island by deriving from FeatureModule (usually through
// BasicFeatureModule), being listed in FeatureRegistry::makeModules(), and
// having its views register a view factory under its id.

#include "IslandCore/Island/SectionSizeClass.h"
#include "Platform/Publisher.h"
#include "Services/Island/FeatureView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FeatureModule {
public:
    virtual ~FeatureModule() = default;
    FeatureModule(const FeatureModule&) = delete;
    FeatureModule& operator=(const FeatureModule&) = delete;

    // The section identifier; stored in settings and profiles, so it never changes.
    virtual std::string id() const = 0;
    // The display name, looked up in the strings on every read.
    virtual std::string title() const = 0;
    // The symbol of the section's button and tab.
    virtual std::string systemImage() const = 0;

    // Called with true when the section enters the user-visible section
    // list and with false when it leaves it (and at shut-down); modules start
    // and stop their services here. Does nothing by default.
    virtual void setActive(bool active);
    // Whether the full island may take keyboard focus for this section.
    virtual bool acceptsKeyboard() const { return false; }
    // Badge counts, sent on the main thread; none for a section without a badge.
    virtual std::optional<Publisher<int64_t>> badgePublisher() const { return std::nullopt; }
    // The size of the full island for this section.
    virtual SectionSizeClass sizeClass() const { return SectionSizeClass::regular; }

    // New views built by the factory the view layer registered; null while
    // none is registered (the section then shows empty).
    std::unique_ptr<FeatureView> expandedView();
    std::unique_ptr<FeatureView> fullView();

    void setViewFactory(FeatureViewFactory factory) { viewFactory_ = std::move(factory); }
    bool hasViewFactory() const { return static_cast<bool>(viewFactory_); }

protected:
    FeatureModule() = default;

private:
    FeatureViewFactory viewFactory_;
};

// A module whose id, title key, symbol, size class and keyboard need are
// fixed when it is made. The title key is the English title, looked up in
// the strings on every read.
class BasicFeatureModule : public FeatureModule {
public:
    struct Info {
        std::string id;
        std::string titleKey;
        std::string systemImage;
        SectionSizeClass sizeClass = SectionSizeClass::regular;
        bool acceptsKeyboard = false;
    };

    std::string id() const override { return info_.id; }
    std::string title() const override;
    std::string systemImage() const override { return info_.systemImage; }
    bool acceptsKeyboard() const override { return info_.acceptsKeyboard; }
    SectionSizeClass sizeClass() const override { return info_.sizeClass; }

protected:
    explicit BasicFeatureModule(Info info) : info_(std::move(info)) {}

private:
    Info info_;
};

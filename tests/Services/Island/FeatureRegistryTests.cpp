#include "Services/Island/FeatureRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(FeatureRegistryTests, ModulesComeInSectionOrderWithTheirFixedValues) {
    struct Row {
        std::string id, title, symbol;
        SectionSizeClass size;
        bool keyboard;
    };
    using S = SectionSizeClass;
    const std::vector<Row> expected = {
        {"home", "Home", "house.fill", S::regular, false},
        {"music", "Music", "music.note", S::regular, false},
        {"shelf", "Shelf", "tray.full.fill", S::wide, false},
        {"clipboard", "Clipboard", "doc.on.clipboard.fill", S::large, true},
        {"timer", "Timer", "timer", S::regular, false},
        {"calendar", "Calendar", "calendar", S::large, false},
        {"notes", "Notes", "note.text", S::large, true},
        {"system", "System", "gauge.with.dots.needle.33percent", S::regular, false},
        {"audio", "Sound", "speaker.wave.2.fill", S::large, false},
        {"quick", "Quick", "square.grid.3x3.fill", S::regular, true},
        {"watch", "Watch", "eye.fill", S::large, false},
        {"ai", "AI Usage", "sparkles", S::large, false},
        {"camera", "Mirror", "camera.fill", S::regular, false},
        {"notifications", "Notifications", "bell.fill", S::large, false},
    };
    const FeatureRegistry registry(FeatureRegistry::makeModules());
    ASSERT_EQ(registry.modules().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const FeatureModule& module = *registry.modules()[i];
        const Row& row = expected[i];
        EXPECT_EQ(module.id(), row.id) << i;
        EXPECT_EQ(module.title(), row.title) << row.id;
        EXPECT_EQ(module.systemImage(), row.symbol) << row.id;
        EXPECT_EQ(module.sizeClass(), row.size) << row.id;
        EXPECT_EQ(module.acceptsKeyboard(), row.keyboard) << row.id;
    }
    EXPECT_EQ(registry.ids().front(), "home");
}

TEST(FeatureRegistryTests, LookupIsByExactId) {
    const FeatureRegistry registry(FeatureRegistry::makeModules());
    for (const char* miss : {"Home", "", "music ", "unknown"}) EXPECT_EQ(registry.module(miss), nullptr) << miss;
    const auto ai = registry.module("ai");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->title(), "AI Usage");
    EXPECT_EQ(ai, registry.modules()[11]) << "the same object every time";
}

// Records what the island asks of it.
class RecordingModule final : public BasicFeatureModule {
public:
    explicit RecordingModule(std::string id, std::vector<std::pair<std::string, bool>>& log)
        : BasicFeatureModule({id, id, "circle"}), log_(log) {}
    void setActive(bool active) override { log_.emplace_back(id(), active); }

private:
    std::vector<std::pair<std::string, bool>>& log_;
};

TEST(FeatureRegistryTests, ShutDownDeactivatesEveryModuleInOrderActiveOrNot) {
    std::vector<std::pair<std::string, bool>> log;
    std::vector<FeatureRegistry::ModuleRef> modules;
    for (const std::string& id : FeatureRegistry(FeatureRegistry::makeModules()).ids())
        modules.push_back(std::make_shared<RecordingModule>(id, log));
    FeatureRegistry registry(modules);
    registry.module("shelf")->setActive(true);
    log.clear();

    registry.deactivateAll();
    ASSERT_EQ(log.size(), 14u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].first, registry.ids()[i]);
        EXPECT_FALSE(log[i].second);
    }
}

struct TaggedView final : FeatureView {
    explicit TaggedView(std::string t) : tag(std::move(t)) {}
    std::string tag;
};

TEST(FeatureRegistryTests, ViewsComeFromTheFactoryRegisteredForTheModule) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    const auto timer = registry.module("timer");
    EXPECT_EQ(timer->fullView(), nullptr) << "a section without registered views shows empty";

    EXPECT_FALSE(registry.setViewFactory("Timer", [](FeatureModule&, FeatureViewKind) { return nullptr; }));
    EXPECT_TRUE(registry.setViewFactory("timer", [](FeatureModule& module, FeatureViewKind kind) {
        return std::make_unique<TaggedView>(module.id() + (kind == FeatureViewKind::full ? "/full" : "/expanded"));
    }));
    const auto full = timer->fullView();
    const auto expanded = timer->expandedView();
    ASSERT_NE(full, nullptr);
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(dynamic_cast<TaggedView&>(*full).tag, "timer/full");
    EXPECT_EQ(dynamic_cast<TaggedView&>(*expanded).tag, "timer/expanded");
    EXPECT_NE(full, timer->fullView()) << "a new view on every call";
    EXPECT_EQ(registry.module("music")->fullView(), nullptr);
}

}  // namespace

#include "Services/Island/IslandCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(IslandCommandsTests, DefaultsBeforeTheIslandExistsAreHarmless) {
    IslandCommands commands;
    commands.dismiss();
    commands.open();
    commands.present("music");
    EXPECT_FALSE(commands.isOpen());
    EXPECT_EQ(commands.currentSection(), std::nullopt);
    EXPECT_TRUE(commands.sections().empty());
    EXPECT_FALSE(commands.onStateChange) << "no observer until one is set";
    commands.onStateChange(true, "music");  // calling the absent observer does nothing
}

TEST(IslandCommandsTests, InstalledHooksAreCalledAndResettingRestoresTheDefaults) {
    IslandCommands commands;
    std::vector<std::string> calls;
    // An island that answers through a weak reference, like the controller's hooks.
    auto island = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"home", "music"});
    std::weak_ptr<std::vector<std::string>> weak = island;
    commands.sections = [weak] {
        auto s = weak.lock();
        return s ? *s : std::vector<std::string>{};
    };
    commands.isOpen = [weak] { return !weak.expired(); };
    commands.present = [&](const std::string& section) { calls.push_back("present " + section); };
    commands.onStateChange = [&](bool open, const std::optional<std::string>& section) {
        calls.push_back(std::string(open ? "open " : "closed ") + section.value_or("-"));
    };

    commands.present("music");
    commands.onStateChange(false, std::nullopt);
    EXPECT_EQ(calls, (std::vector<std::string>{"present music", "closed -"}));
    EXPECT_EQ(commands.sections(), (std::vector<std::string>{"home", "music"}));
    EXPECT_TRUE(commands.isOpen());

    island.reset();
    EXPECT_TRUE(commands.sections().empty());
    EXPECT_FALSE(commands.isOpen());

    commands.present = nullptr;
    commands.present("music");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(&IslandCommands::shared(), &IslandCommands::shared());
}

}  // namespace

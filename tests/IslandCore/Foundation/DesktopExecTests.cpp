#include "IslandCore/Foundation/DesktopExec.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(DesktopExecTest, SplitsQuotesAndDropsFieldCodes) {
    const struct {
        const char* exec;
        std::optional<Args> arguments;
    } cases[] = {
        {"gnome-control-center", Args{"gnome-control-center"}},
        {"  systemsettings   %U ", Args{"systemsettings"}},
        {"env FOO=1 app --name %c %k", Args{"env", "FOO=1", "app", "--name"}},
        {"\"/opt/My App/run\" --arg=\"a \\\"b\\\"\"", Args{"/opt/My App/run", "--arg=a \"b\""}},
        {"app 100%%", Args{"app", "100%"}},
        {"app --file=%f", std::nullopt},  // a field code inside an argument
        {"\"unclosed", std::nullopt},
        {"", std::nullopt},
        {"   %U", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopExec::arguments(c.exec), c.arguments) << c.exec;
}

}  // namespace

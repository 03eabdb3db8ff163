// The store saver: a save that fails on the saver's thread (a history too
// large for the memory left fails while it is encoded) is logged, leaves the
// store's file as it was and ends its part in Korvid's own saves; the saver
// goes on with later saves, and its waits return.

#include "Services/Shell/StoreSaver.h"

#include "Platform/Fake/LogCapture.h"
#include "Platform/OwnSaves.h"
#include "Services/Shell/AppPaths.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

TEST(StoreSaverTest, AJobThatThrowsIsLoggedKeepsTheFileAndLaterSavesGoOn) {
    const struct {
        const char* name;
        std::function<void()> encodingFails;
        const char* logged;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"another exception", [] { throw std::runtime_error("no room"); }, "no room"},
        {"something that is no exception", [] { throw 42; }, "an exception of an unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder / "clipboard.json";
        TempFolder::write(file, R"(["kept"])");
        LogCapture log;
        {
            StoreSaver saver;
            // As a store's job: what it captured is encoded, then written.
            saver.save([&c, file] {
                c.encodingFails();
                AppPaths::writeJSON(nlohmann::json::array({"lost"}), file);
            });
            saver.flush();
            EXPECT_EQ(TempFolder::read(file), R"(["kept"])");
            EXPECT_EQ(OwnSaves::underWay(), 0) << "the failed save still counts as one of Korvid's own";
            const auto lines = log.messages("app");
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];

            saver.save([file] { AppPaths::writeJSON(nlohmann::json::array({"later"}), file); });
            saver.flush();
            EXPECT_EQ(TempFolder::read(file), R"(["later"])");
        }
    }
}

}  // namespace

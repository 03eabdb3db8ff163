#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(LogTests, ChannelsShareTheSubsystemAndNameTheirCategories) {
    LogCapture capture;
    Log::app().notice("Launched");
    Log::island().info("i");
    Log::probe().debug("p");
    Log::display().error("d");
    Log::music().fault("m");
    Log::lyrics().notice("l");

    auto records = capture.records();
    ASSERT_EQ(records.size(), 6u);
    const char* categories[] = {"app", "island", "probe", "display", "music", "lyrics"};
    const LogLevel levels[] = {LogLevel::notice, LogLevel::info,  LogLevel::debug,
                               LogLevel::error,  LogLevel::fault, LogLevel::notice};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].subsystem, "dev.korvid.Korvid");
        EXPECT_EQ(records[i].category, categories[i]);
        EXPECT_EQ(records[i].level, levels[i]);
    }
    EXPECT_EQ(records[0].message, "Launched");
}

template <typename... A>
std::string logged(const std::string& format, const A&... args) {
    LogCapture capture;
    Log::app().error(format, args...);
    return capture.records().at(0).message;
}

TEST(LogTests, PlaceholdersRenderPublicValuesAndRedactPrivateOnes) {
    const std::string name = "notes.json";
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {logged("Write %{public}s failed: %{public}s", name, "Permission denied"),
         "Write notes.json failed: Permission denied"},
        {logged("helper stderr: %{private}s", "secret"), "helper stderr: <private>"},
        {logged("path %s", "/home/u/x"), "path <private>"},  // bare strings are private
        {logged("count %d of %{public}lld", 3, int64_t{-9000000000}), "count 3 of -9000000000"},
        {logged("level %{private}d", 7), "level <private>"},
        {logged("ratio %.2f, %f", 0.5, 1.25), "ratio 0.50, 1.25"},
        {logged("100%% %{public}s", true), "100% true"},
        {logged("%{public}s and %{public}s", "one"), "one and <missing>"},
        {logged("50%"), "50%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(LogTests, RecordsKeepArgumentsInMemoryOnly) {
    LogCapture capture;
    Log::music().error("helper stderr: %{private}s", "token=abc");
    auto r = capture.records().at(0);
    EXPECT_EQ(r.message, "helper stderr: <private>");
    EXPECT_EQ(r.format, "helper stderr: %{private}s");
    EXPECT_EQ(r.arguments, std::vector<std::string>{"token=abc"});
    EXPECT_EQ(StderrLogSink::formatLine(r).find("token"), std::string::npos);
}

TEST(LogTests, CaptureRestoresThePreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::app().notice("inner");
        EXPECT_EQ(inner.messages("app"), std::vector<std::string>{"inner"});
    }
    Log::app().notice("outer");
    EXPECT_EQ(outer.messages("app"), std::vector<std::string>{"outer"});
}

TEST(LogTests, StderrLineNamesLevelCategoryAndMessage) {
    LogRecord r{"dev.korvid.Korvid", "display", LogLevel::error, "", "moved to screen 2", {}};
    std::string line = StderrLogSink::formatLine(r);
    EXPECT_NE(line.find(" error display: moved to screen 2\n"), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace

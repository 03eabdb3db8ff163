#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/ChildProcess.h"
#include "Services/Island/IslandProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class IslandProbeTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvid-probe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    static constexpr Date kTime = Date::fromSecondsSince1970(1767225600.25);
    fs::path folder;
};

TEST_F(IslandProbeTests, AnEventLineHasEveryKeyInAscendingOrder) {
    const auto record = IslandProbe::Record::forEvent(kTime, IslandEvent::click(), IslandPresentation::compact,
                                                      IslandPresentation::full, IslandTransition::reveal, true, "home",
                                                      Rect(720, 885, 480, 192), Rect(598, 717, 724, 363));
    EXPECT_EQ(IslandProbe::line(record),
              R"({"event":"click","from":"compact","kind":"event","pinned":true,"section":"home",)"
              R"("silhouette":[720.0,885.0,480.0,192.0],"time":1767225600.25,"to":"full","transition":"reveal",)"
              R"("window":[598.0,717.0,724.0,363.0]})"
              "\n");

    const auto select = IslandProbe::Record::forEvent(
        kTime, IslandEvent::selectSection("music"), IslandPresentation::full, IslandPresentation::full,
        IslandTransition::none, false, "music", Rect::null(), Rect::null());
    EXPECT_NE(IslandProbe::line(select).find(R"x("event":"selectSection(\"music\")")x"), std::string::npos);
}

TEST_F(IslandProbeTests, AbsentValuesLeaveTheirKeysOutAndNullRectanglesAreEmptyLists) {
    const auto relocate = IslandProbe::Record::forRelocate(kTime, IslandPresentation::compact, false, std::nullopt,
                                                           Rect(880, 1057, 160, 20), Rect(598, 717, 724, 363));
    EXPECT_EQ(IslandProbe::line(relocate),
              R"({"kind":"relocate","pinned":false,"silhouette":[880.0,1057.0,160.0,20.0],"time":1767225600.25,)"
              R"("to":"compact","window":[598.0,717.0,724.0,363.0]})"
              "\n");

    const auto settled =
        IslandProbe::Record::forSettled(kTime, IslandPresentation::full, true, "ai", Rect::null(), Rect(0, 0, 10, 10));
    EXPECT_NE(IslandProbe::line(settled).find(R"("silhouette":[])"), std::string::npos);

    const auto odd =
        IslandProbe::Record::forActivity(kTime, false, std::nullopt, Rect(0, 0, NAN, 20), Rect(0, 0, INFINITY, 1));
    const std::string line = IslandProbe::line(odd);
    EXPECT_EQ(line.find("null"), std::string::npos) << line;
    EXPECT_EQ(line.find("section"), std::string::npos);
    EXPECT_NE(line.find(R"("to":"compact")"), std::string::npos);
}

TEST_F(IslandProbeTests, TheEnvironmentVariableBeatsTheDefaultsKeyAndTildeIsHome) {
    FakeUserDefaults defaults;
    const fs::path home = "/home/someone";
    EXPECT_EQ(IslandProbe::configuredFile(nullptr, defaults, home), std::nullopt);

    defaults.seed("ProbeFile", "~/island.jsonl");
    EXPECT_EQ(IslandProbe::configuredFile(nullptr, defaults, home), home / "island.jsonl");
    EXPECT_EQ(IslandProbe::configuredFile("", defaults, home), home / "island.jsonl")
        << "an empty variable names nothing";
    EXPECT_EQ(IslandProbe::configuredFile("/tmp/env.jsonl", defaults, home), fs::path("/tmp/env.jsonl"));

    defaults.seed("ProbeFile", int64_t{3});
    EXPECT_EQ(IslandProbe::configuredFile(nullptr, defaults, home), std::nullopt) << "only a string names a file";

    const fs::path file = folder / "env.jsonl";
    defaults.seed("ProbeFile", (folder / "key.jsonl").string());
    setenv(IslandProbe::kFileVariable, file.c_str(), 1);
    const IslandProbe probe = IslandProbe::fromEnvironment(defaults, home);
    unsetenv(IslandProbe::kFileVariable);
    EXPECT_EQ(probe.fileURL(), file);
}

TEST_F(IslandProbeTests, RecordsAreAppendedToTheFileAndAlwaysLogged) {
    const fs::path file = folder / "probe.jsonl";
    const IslandProbe probe(file);
    LogCapture log;

    probe.record(IslandProbe::Record::forEvent(kTime, IslandEvent::escape(), IslandPresentation::full,
                                               IslandPresentation::compact, IslandTransition::dismiss, false, "home",
                                               Rect(880, 1057, 160, 20), Rect(598, 717, 724, 363)));
    ASSERT_EQ(lines(file).size(), 1u) << "the first record creates the file";
    {
        std::ofstream other(file, std::ios::app);
        other << "{\"written\":\"elsewhere\"}\n";
    }
    probe.record(IslandProbe::Record::forRelocate(kTime, IslandPresentation::compact, false, "home",
                                                  Rect(880, 1057, 160, 20), Rect(598, 717, 724, 363)));
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 3u) << "records are appended, never rewriting the file";
    EXPECT_EQ(written[1], R"({"written":"elsewhere"})");
    EXPECT_NE(written[2].find(R"("kind":"relocate")"), std::string::npos);

    EXPECT_EQ(log.messages("probe"), (std::vector<std::string>{"event compact dismiss {{880, 1057}, {160, 20}}",
                                                               "relocate compact - {{880, 1057}, {160, 20}}"}));

    const IslandProbe unwritable(folder / "missing-folder" / "probe.jsonl");
    unwritable.record(IslandProbe::Record::forRelocate(kTime, IslandPresentation::compact, false, std::nullopt,
                                                       Rect::null(), Rect::null()));
    EXPECT_FALSE(fs::exists(folder / "missing-folder"));
    IslandProbe(std::nullopt)
        .record(IslandProbe::Record::forActivity(kTime, false, "timer", Rect::null(), Rect::null()));
    EXPECT_EQ(log.messages("probe").size(), 4u) << "logged whether or not there is a file";
}

TEST_F(IslandProbeTests, EveryLineParsesWithPythonsJsonWithSortedKeysAndNoNulls) {
    const fs::path python = "/usr/bin/python3";
    if (!fs::exists(python)) {
        if (std::getenv("CI")) FAIL() << "python3 is missing";
        GTEST_SKIP() << "python3 is missing";
    }
    const fs::path file = folder / "probe.jsonl";
    const IslandProbe probe(file);
    probe.record(IslandProbe::Record::forEvent(
        kTime, IslandEvent::selectSection("a\"b\\c"), IslandPresentation::compact, IslandPresentation::full,
        IslandTransition::reveal, false, "a\"b\\c", Rect(1, 2, 3, 4), Rect::null()));
    probe.record(IslandProbe::Record::forSettled(kTime, IslandPresentation::full, true, std::nullopt, Rect::null(),
                                                 Rect(598, 717, 724, 363)));
    probe.record(IslandProbe::Record::forActivity(kTime, false, "timer", Rect(0.5, 1e-3, 160, 20), Rect::null()));

    const char* check = R"(
import json, sys
def nulls(v):
    if v is None: return True
    if isinstance(v, dict): return any(nulls(x) for x in v.values())
    if isinstance(v, list): return any(nulls(x) for x in v)
    return False
count = 0
for line in open(sys.argv[1], encoding="utf-8"):
    assert line.endswith("\n")
    record = json.loads(line)
    keys = list(record)
    assert keys == sorted(keys), keys
    assert not nulls(record), line
    count += 1
assert count == 3, count
)";
    ChildProcessOptions options;
    options.executable = python;
    options.arguments = {"-c", check, file.string()};
    options.error = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    ASSERT_NE(child, nullptr) << error.message();
    const int32_t status = child->reap();
    std::string complaint(4096, '\0');
    const ssize_t n = ::read(child->error().get(), complaint.data(), complaint.size());
    complaint.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(status, 0) << complaint;
}

}  // namespace

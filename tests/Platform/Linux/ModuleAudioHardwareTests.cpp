// When the sound server's proxies open the audio module, on the virtual
// clock: a while after the start once someone observes the mirror, at once
// for a write or a tap. The module file here is missing, so a try to open it
// shows as the module's tried() and one logged line.

#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ModuleAppAudioTaps.h"
#include "Platform/Linux/ModuleAudioHardware.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

constexpr double kDelay = 2.5;

class ModuleAudioHardwareTest : public ::testing::Test {
protected:
    int unavailableLines() const {
        int lines = 0;
        for (const auto& record : log.records())
            if (record.level == LogLevel::error && record.message.find("is unavailable") != std::string::npos) ++lines;
        return lines;
    }

    TempFolder folder;
    LogCapture log;
    VirtualMainQueue queue;
    ModuleAudioHardware::Module module{folder / AudioModuleEntry::kFileName, "The sound server client"};
};

TEST_F(ModuleAudioHardwareTest, AnObservedMirrorOpensTheModuleTheDelayAfterTheStart) {
    ModuleAudioHardware hardware(queue, module, {}, kDelay);
    queue.advance(1.0);
    int changes = 0;
    Cancellable observation = hardware.observe([&] { ++changes; });
    queue.runDue();
    EXPECT_FALSE(module.tried()) << "observing opens nothing at once";
    EXPECT_FALSE(hardware.state().available);

    queue.advance(kDelay - 1.0 - 0.1);
    EXPECT_FALSE(module.tried()) << "the delay counts from the start, not from the first observer";
    queue.advance(0.1);
    EXPECT_TRUE(module.tried());
    EXPECT_TRUE(hardware.opened());

    // Unavailable: the mirror stays the empty one and nothing is reported as a change.
    queue.advance(60);
    EXPECT_EQ(hardware.state(), AudioHardwareState{});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(unavailableLines(), 1);
}

TEST_F(ModuleAudioHardwareTest, AFirstObserverAfterTheDelayOpensTheModuleOnTheNextTurn) {
    ModuleAudioHardware hardware(queue, module, {}, kDelay);
    queue.advance(60);
    EXPECT_FALSE(module.tried()) << "nobody observes: nothing to open for";
    Cancellable observation = hardware.observe([] {});
    Cancellable second = hardware.observe([] {});
    EXPECT_FALSE(module.tried()) << "not inside observe()";
    queue.runDue();
    EXPECT_TRUE(module.tried());
    EXPECT_EQ(unavailableLines(), 1);
}

TEST_F(ModuleAudioHardwareTest, AFlushBeforeTheOpeningWaitsForNothingAndOpensNothing) {
    ModuleAudioHardware hardware(queue, module, {}, kDelay);
    Cancellable observation = hardware.observe([] {});
    EXPECT_TRUE(hardware.flush(5));
    EXPECT_FALSE(module.tried());
}

TEST_F(ModuleAudioHardwareTest, AProxyGoneBeforeTheDelayOpensNothing) {
    {
        ModuleAudioHardware hardware(queue, module, {}, kDelay);
        Cancellable observation = hardware.observe([] {});
    }
    queue.advance(60);
    EXPECT_FALSE(module.tried());
}

struct Write {
    std::string name;
    std::function<void(AudioHardware&, AudioHardware::Completion)> send;
};

const Write kWrites[] = {
    {"DefaultSink", [](AudioHardware& h, AudioHardware::Completion done) { h.setDefaultSink("alpha", done); }},
    {"DefaultSource", [](AudioHardware& h, AudioHardware::Completion done) { h.setDefaultSource("mic", done); }},
    {"SinkVolume",
     [](AudioHardware& h, AudioHardware::Completion done) {
         h.setSinkVolume("alpha", {100, 100}, done);
     }},
    {"SinkMute", [](AudioHardware& h, AudioHardware::Completion done) { h.setSinkMute("alpha", true, done); }},
    {"StreamVolume",
     [](AudioHardware& h, AudioHardware::Completion done) {
         h.setStreamVolume(3, {100, 100}, done);
     }},
    {"StreamMute", [](AudioHardware& h, AudioHardware::Completion done) { h.setStreamMute(3, true, done); }},
};

class ModuleAudioHardwareWrite : public ModuleAudioHardwareTest, public ::testing::WithParamInterface<Write> {};

TEST_P(ModuleAudioHardwareWrite, OpensTheModuleAtOnceAndCompletesAsWithoutAServer) {
    ModuleAudioHardware hardware(queue, module, {}, kDelay);
    std::vector<int> errors;
    GetParam().send(hardware, [&](int error) { errors.push_back(error); });
    EXPECT_TRUE(module.tried()) << "a write does not wait for the delay";
    GetParam().send(hardware, [&](int error) { errors.push_back(error); });
    EXPECT_TRUE(errors.empty()) << "completions come on the main queue";
    queue.runDue();
    EXPECT_EQ(errors, (std::vector<int>{AudioHardware::kNoConnection, AudioHardware::kNoConnection}));
    EXPECT_EQ(unavailableLines(), 1);

    // A completion whose proxy went away is dropped.
    {
        ModuleAudioHardware gone(queue, module, {}, kDelay);
        GetParam().send(gone, [](int) { ADD_FAILURE() << "completed after its proxy"; });
    }
    queue.runDue();
}

INSTANTIATE_TEST_SUITE_P(Writes, ModuleAudioHardwareWrite, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<Write>& testCase) { return testCase.param.name; });

TEST_F(ModuleAudioHardwareTest, ATapOpensTheModuleAtOnceAndFailsWithTheReason) {
    ModuleAppAudioTaps taps(queue, module);
    EXPECT_FALSE(module.tried());
    std::vector<std::string> failures;
    for (int build = 0; build < 2; ++build)
        taps.build(7, [&](AppAudioTaps::Result result) {
            ASSERT_TRUE(std::holds_alternative<std::string>(result));
            failures.push_back(std::get<std::string>(result));
        });
    EXPECT_TRUE(module.tried());
    queue.runDue();
    ASSERT_EQ(failures.size(), 2u);
    for (const auto& failure : failures)
        EXPECT_EQ(failure.rfind("create tap: cannot load " + (folder / AudioModuleEntry::kFileName).string(), 0), 0u)
            << failure;
    EXPECT_EQ(unavailableLines(), 1);
    // The process tree needs no module.
    EXPECT_TRUE(taps.descendsFrom(::getpid(), ::getppid()));
    EXPECT_FALSE(taps.descendsFrom(::getppid(), ::getpid()));
}

}  // namespace

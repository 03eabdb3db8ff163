#pragma once

// A real MPRIS player for integration tests: a private session bus
// (dbus-run-session) with mpv and its MPRIS plugin playing a generated
// 60-second tone titled "Korvid Tone" in a loop, without sound or video.
// playerctl reads and drives it on that bus. Everything ends with the object.
//
//   REQUIRE_COMPONENT(MprisPlayer::missing().empty(), "…" + MprisPlayer::missing());
//   MprisPlayer player(folder);
//   ASSERT_TRUE(player.ready()) << player.failure();

#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MprisPlayer {
public:
    using Environment = std::map<std::string, std::optional<std::string>>;
    static constexpr const char* kPlugin = "/usr/lib/mpv-mpris/mpris.so";
    static constexpr const char* kTitle = "Korvid Tone";

    // The programs of the machine it needs that are missing, each after a space; empty when none is.
    static std::string missing() {
        std::string names;
        for (const char* program : {"dbus-run-session", "mpv", "playerctl", "sox"})
            if (!TestComponents::findProgram(program)) names += std::string(" ") + program;
        if (!std::filesystem::exists(kPlugin)) names += " mpv-mpris";
        return names;
    }

    // Writes the tone into `folder`, starts the bus and the player on it.
    explicit MprisPlayer(const std::filesystem::path& folder) {
        using namespace std::chrono_literals;
        const std::string tone = (folder / "tone.flac").string();
        const auto made = runProgram({"sox", "-n", "-r", "44100", "-c", "2", "--comment",
                                      std::string("TITLE=") + kTitle, tone, "synth", "60", "sine", "440"},
                                     {}, 60s);
        if (!made || made->status != 0) {
            failure_ = "sox could not make the tone";
            return;
        }
        bus_ = std::make_unique<TestProcess>(
            std::vector<std::string>{"dbus-run-session", "--", "sh", "-c",
                                     "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
            Environment{});
        const auto address = bus_->started() ? bus_->readLine(30s) : std::nullopt;
        if (!address || address->empty()) {
            failure_ = "dbus-run-session gave no bus address";
            return;
        }
        address_ = *address;
        environment_ = {{"DBUS_SESSION_BUS_ADDRESS", address_},
                        {"KORVID_MEDIAREMOTE_SCENARIO", std::nullopt},
                        {"KORVID_MEDIAREMOTE_PATH", std::nullopt},
                        {"DISPLAY", std::nullopt}};
        player_ = std::make_unique<TestProcess>(
            std::vector<std::string>{"mpv", "--no-config", std::string("--script=") + kPlugin, "--ao=null", "--vo=null",
                                     "--no-terminal", "--loop-file=inf", tone},
            environment_);
        if (!player_->started()) failure_ = "mpv did not start";
    }

    ~MprisPlayer() {
        player_.reset();
        if (bus_) {
            bus_->closeInput();
            bus_->wait(std::chrono::seconds(30));
        }
    }
    MprisPlayer(const MprisPlayer&) = delete;
    MprisPlayer& operator=(const MprisPlayer&) = delete;

    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The private bus, and the environment that puts a program on it.
    const std::string& busAddress() const { return address_; }
    const Environment& environment() const { return environment_; }
    pid_t pid() const { return player_ ? player_->pid() : -1; }
    // mpv quits; the bus stays.
    void quit() { player_.reset(); }

    // "Playing", "Paused" or "Stopped" as playerctl reads it, with its line feed.
    std::string status() const {
        const auto result = runProgram({"playerctl", "--player=mpv", "status"}, environment_, std::chrono::seconds(30));
        return result ? result->output : "";
    }
    // playerctl's command ("pause", "play", …); whether it succeeded.
    bool command(const std::string& command) const {
        const auto result = runProgram({"playerctl", "--player=mpv", command}, environment_, std::chrono::seconds(30));
        return result && result->status == 0;
    }

private:
    std::string failure_;
    std::string address_;
    Environment environment_;
    std::unique_ptr<TestProcess> bus_;
    std::unique_ptr<TestProcess> player_;
};

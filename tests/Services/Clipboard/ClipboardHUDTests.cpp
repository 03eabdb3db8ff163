#include "Services/Clipboard/ClipboardHUD.h"

#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

constexpr std::uint64_t kControlAsCommand = 1ull << 20;
constexpr std::uint64_t kShift = 1ull << 17;

struct HUDFixture {
    HUDFixture() {
        // Every toast that became the current wing, once.
        centre.current()
            .publisher()
            .sink([this](const LiveActivityRef& current) {
                if (!current) return;
                const std::string line =
                    current->id + " " + std::get<WingContent::Text>(current->trailingContent().value).text;
                if (shown.empty() || shown.back() != line) shown.push_back(line);
            })
            .store(bag);
    }

    ClipboardHUD& hud() {
        if (!hud_) {
            ClipboardHUD::Backends backends{queue,
                                            settings,
                                            pasteboard,
                                            centre,
                                            monitors,
                                            [this] { return trusted; },
                                            [this] { return quiet; },
                                            [this] { return cleanMode; }};
            hud_ = std::make_unique<ClipboardHUD>(backends);
            hud_->refresh();
        }
        return *hud_;
    }

    void copyElsewhere(std::vector<std::string> extraTypes = {}) {
        PasteboardContents c;
        c.text = "x" + std::to_string(pasteboard.changeCount());
        pasteboard.set(c, std::move(extraTypes));
    }

    void key(std::int64_t position, const char* characters, std::uint64_t flags, bool repeat = false) {
        EventMonitorEvent event;
        event.type = EventMonitorEventType::keyDown;
        event.positionalKeyCode = position;
        if (characters) event.charactersIgnoringModifiers = characters;
        event.modifierFlags = flags;
        event.isARepeat = repeat;
        monitors.sendGlobal(event);
    }

    // The texts of the toasts that are in the centre now.
    std::vector<std::string> held() const {
        std::vector<std::string> out;
        for (const auto& [id, activity] : centre.activities()) out.push_back(id);
        return out;
    }

    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, std::filesystem::temp_directory_path()};
    FakePasteboard pasteboard;
    LiveActivityCenter centre{queue};
    FakeEventMonitorBackend monitors;
    bool trusted = true;
    bool cleanMode = false;
    std::deque<std::int64_t> quiet;
    std::vector<std::string> shown;
    Cancellables bag;
    std::unique_ptr<ClipboardHUD> hud_;
};

TEST(ClipboardHUDTests, AnnouncesCopiesCutsAndPastesOnce) {
    struct HUDScenario {
        const char* name;
        std::function<void(HUDFixture&)> run;
        std::vector<std::string> expected;
    };
    const HUDScenario scenarios[] = {
        {"a copy elsewhere, seen by polling",
         [](HUDFixture& f) {
             f.copyElsewhere();
             f.queue.advance(0.7);
         },
         {"clipboard.hud.1 Copied"}},
        {"Control+X then a change within 1.5 s is a cut",
         [](HUDFixture& f) {
             f.key(7, "x", kControlAsCommand);
             f.queue.advance(1.0);
             f.copyElsewhere();
             f.queue.advance(1.0);
         },
         {"clipboard.hud.1 Cut"}},
        {"a write 1.6 s after Control+X is a copy",
         [](HUDFixture& f) {
             f.key(7, "x", kControlAsCommand);
             f.queue.advance(1.6);
             f.copyElsewhere();
             f.queue.advance(0.12);  // noticed at once by the poll at 1.6
             f.queue.advance(1.0);
         },
         {"clipboard.hud.1 Copied"}},
        {"paste 0.2 s after a noticed change: only Pasted",
         [](HUDFixture& f) {
             f.copyElsewhere();
             f.queue.advance(0.4);  // noticed
             f.queue.advance(0.2);
             f.key(9, "v", kControlAsCommand);
             f.queue.advance(1.0);
         },
         {"clipboard.hud.1 Pasted"}},
        {"paste with an empty clipboard, and auto-repeat, show nothing more",
         [](HUDFixture& f) {
             f.key(9, "v", kControlAsCommand);
             f.pasteboard.write(PasteboardContents{{}, std::nullopt, std::string("a"), {}});
             f.queue.advance(0.5);
             f.shown.clear();
             f.key(9, "v", kControlAsCommand | kShift);
             f.key(9, "v", kControlAsCommand, true);
             f.queue.advance(1.0);
             // The empty paste used no number; the write's change, noticed before the paste, stays silent.
         },
         {"clipboard.hud.1 Pasted"}},
        {"transient writes, quiet counts, clearing and clean mode are silent",
         [](HUDFixture& f) {
             f.copyElsewhere({"org.nspasteboard.TransientType"});
             f.queue.advance(0.8);
             f.copyElsewhere();
             f.quiet.push_back(f.pasteboard.changeCount());
             f.queue.advance(0.8);
             f.pasteboard.clear();
             f.queue.advance(0.8);
             f.cleanMode = true;
             f.copyElsewhere();
             f.key(9, "v", kControlAsCommand);
             f.queue.advance(0.8);
         },
         {}},
        {"concealed data is announced",
         [](HUDFixture& f) {
             f.copyElsewhere({"org.nspasteboard.ConcealedType"});
             f.queue.advance(0.8);
         },
         {"clipboard.hud.1 Copied"}},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        HUDFixture f;
        f.hud();
        s.run(f);
        EXPECT_EQ(f.shown, s.expected);
    }
}

TEST(ClipboardHUDTests, ANewToastEndsThePreviousOne) {
    HUDFixture f;
    f.hud();
    f.copyElsewhere();
    f.queue.advance(0.8);
    f.copyElsewhere();
    f.queue.advance(0.8);
    EXPECT_EQ(f.held(), std::vector<std::string>{"clipboard.hud.2"});
    f.queue.advance(2.5);
    EXPECT_TRUE(f.held().empty());
}

TEST(ClipboardHUDTests, FollowsTheSettingAndTheKeyTrust) {
    HUDFixture f;
    f.trusted = false;
    f.hud();
    EXPECT_TRUE(f.hud().isPolling());
    EXPECT_FALSE(f.hud().keysInstalled());
    f.trusted = true;
    f.queue.advance(2.0);
    EXPECT_TRUE(f.hud().keysInstalled());
    f.trusted = false;
    f.queue.advance(2.0);
    EXPECT_FALSE(f.hud().keysInstalled());

    // Off, a change, on again: no toast for the change made meanwhile.
    f.settings.clipboardHUD.set(false);
    f.hud().refresh();
    EXPECT_FALSE(f.hud().isPolling());
    f.copyElsewhere();
    f.settings.clipboardHUD.set(true);
    f.hud().refresh();
    f.queue.advance(1.0);
    EXPECT_TRUE(f.shown.empty());
}

TEST(ClipboardHUDTests, AnnouncedChangesAreDecidedWithoutWaitingForAPoll) {
    HUDFixture f;
    f.pasteboard.announceOn = &f.queue;
    f.hud();
    f.copyElsewhere();
    f.queue.advance(ClipboardHUD::kDecisionDelay);
    EXPECT_EQ(f.shown, std::vector<std::string>{"clipboard.hud.1 Copied"});
}

}  // namespace

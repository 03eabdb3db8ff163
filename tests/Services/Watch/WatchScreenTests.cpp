// The windows the watches may target: every application window of the
// desktop but Korvid's own (the island, the watch editor, the settings).

#include "Platform/Fake/FakeTextRecognizer.h"
#include "Platform/Fake/FakeWindowCapture.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/ThisProcess.h"
#include "Services/Watch/PlatformWatchScreen.h"

#include <gtest/gtest.h>

namespace {

WindowInfo window(std::uint64_t id, std::int32_t pid, std::string title) {
    WindowInfo info;
    info.sample.id = id;
    info.sample.ownerPID = pid;
    info.sample.bounds = Rect(0, 0, 400, 300);
    info.title = std::move(title);
    return info;
}

TEST(WatchScreen, KorvidsOwnWindowsAreNoTargets) {
    FakeWindowList list;
    FakeWindowCapture capture;
    FakeTextRecognizer recognizer;
    FakeWorkspace workspace;
    PlatformWatchScreen screen(list, capture, recognizer, workspace);
    const auto ours = static_cast<std::int32_t>(ThisProcess::id());
    // Another program's: the test itself may run as any process id, 4242 too.
    const std::int32_t theirs = ours == 4242 ? 4243 : 4242;
    list.setAllWindows(std::vector<WindowInfo>{window(11, ours, "New Watch"), window(12, theirs, "Build - 3 items"),
                                               window(13, ours, "Korvid Settings"), window(14, 0, "No process named")});
    std::vector<std::string> titles;
    for (const WatchWindow& w : screen.windows(true).value_or(std::vector<WatchWindow>{}))
        titles.push_back(w.title.value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string>{"Build - 3 items", "No process named"}));
}

}  // namespace

// Camera use from a process table: a fixture /proc whose descriptors link
// to video nodes, and rescans only after inotify saw a node opened, closed
// or created.

#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ProcCameraActivity.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ProcCameraActivityTest : public ::testing::Test {
protected:
    ProcCameraActivityTest() {
        std::string pattern = (fs::temp_directory_path() / "korvid-camera-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        proc = root / "proc";
        dev = root / "dev";
        fs::create_directories(proc / "1" / "fd");
        fs::create_directories(proc / "self");  // not a process number
        fs::create_directories(dev);
        std::ofstream(dev / "video0");
        std::ofstream(dev / "null");
        fs::create_symlink("/dev/null", proc / "1" / "fd" / "0");
        fs::create_symlink(dev / "video0", proc / "self" / "9");
    }
    ~ProcCameraActivityTest() override { fs::remove_all(root); }

    // A process holding `node` open, as the kernel shows it.
    void holdOpen(const std::string& pid, const fs::path& node) {
        fs::create_directories(proc / pid / "fd");
        fs::create_symlink(node, proc / pid / "fd" / "7");
    }

    fs::path root;
    fs::path proc;
    fs::path dev;
};

TEST_F(ProcCameraActivityTest, ScanFindsDescriptorsOfVideoNodes) {
    EXPECT_FALSE(ProcCameraActivity::scan(proc, dev));
    holdOpen("4242", dev / "video0");
    EXPECT_TRUE(ProcCameraActivity::scan(proc, dev));
    EXPECT_FALSE(ProcCameraActivity::scan(proc, root / "elsewhere"));
    // The real layout: a descriptor of /dev/video0 in the process table.
    fs::create_directories(root / "real" / "77" / "fd");
    fs::create_symlink("/dev/video0", root / "real" / "77" / "fd" / "3");
    EXPECT_TRUE(ProcCameraActivity::scan(root / "real", "/dev"));
}

TEST_F(ProcCameraActivityTest, RescansOnlyAfterAnOpenOrCloseOrANewNode) {
    VirtualMainQueue queue;
    ProcCameraActivity cameras([&queue](std::function<void()> work) { queue.post(std::move(work)); }, proc, dev);
    if (!cameras.isWatching()) {
        // The machine's inotify instances can run out when many tests share it.
        if (TestComponents::inCI()) FAIL() << "no inotify instance";
        GTEST_SKIP() << "no inotify instance";
    }
    int signals = 0;
    Cancellable watch = cameras.changed().sink([&](std::monostate) { ++signals; });
    EXPECT_FALSE(cameras.inUse());
    EXPECT_EQ(cameras.scans(), 1);
    holdOpen("100", dev / "video0");
    EXPECT_FALSE(cameras.inUse()) << "nothing reported a change";
    EXPECT_EQ(cameras.scans(), 1);

    const int fd = ::open((dev / "video0").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(queue.runUntil([&] { return signals > 0; }, 20));
    EXPECT_TRUE(cameras.inUse());
    EXPECT_EQ(cameras.scans(), 2);

    fs::remove(proc / "100" / "fd" / "7");
    std::ofstream(dev / "video1");
    ASSERT_TRUE(queue.runUntil([&] { return signals > 1; }, 20));
    EXPECT_FALSE(cameras.inUse()) << "a new node makes it look again";
}

}  // namespace

// The folder watcher's reading of inotify records, read by read: the kernel
// may end a read between the two halves of a rename.

#include "Platform/Linux/InotifyFolderWatcher.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Kind = DownloadFolderEvent::Kind;

// The bytes one read returns: inotify records with their names, padded as the kernel pads them.
class Records {
public:
    Records& add(uint32_t mask, const std::string& name, uint32_t cookie = 0) {
        inotify_event header{};
        header.wd = 1;
        header.mask = mask;
        header.cookie = cookie;
        header.len = static_cast<uint32_t>((name.size() + 1 + 15) / 16 * 16);
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof header + header.len, '\0');
        std::memcpy(bytes_.data() + at, &header, sizeof header);
        std::memcpy(bytes_.data() + at + sizeof header, name.data(), name.size());
        return *this;
    }
    std::vector<DownloadFolderEvent> readBy(InotifyEventDecoder& decoder) const {
        return decoder.decode(bytes_.data(), static_cast<ssize_t>(bytes_.size()));
    }

private:
    std::vector<char> bytes_;
};

std::string describe(const std::vector<DownloadFolderEvent>& events) {
    std::string text;
    for (const auto& event : events) {
        const char* kind = event.kind == Kind::appeared  ? "appeared"
                           : event.kind == Kind::removed ? "removed"
                           : event.kind == Kind::renamed ? "renamed"
                                                         : "modified";
        text += std::string(kind) + " " + event.name + (event.newName.empty() ? "" : " → " + event.newName) + "; ";
    }
    return text;
}

TEST(InotifyEventDecoder, ARenameSplitAcrossTwoReadsIsOneRename) {
    InotifyEventDecoder decoder;
    EXPECT_EQ(describe(Records()
                           .add(IN_CREATE, "Unconfirmed 1.crdownload")
                           .add(IN_MOVED_FROM, "Unconfirmed 1.crdownload", 7)
                           .readBy(decoder)),
              "appeared Unconfirmed 1.crdownload; ");
    EXPECT_TRUE(decoder.holding());
    EXPECT_EQ(
        describe(Records().add(IN_MOVED_TO, "a.pdf.crdownload", 7).add(IN_MODIFY, "a.pdf.crdownload").readBy(decoder)),
        "renamed Unconfirmed 1.crdownload → a.pdf.crdownload; modified a.pdf.crdownload; ");
    EXPECT_FALSE(decoder.holding());
}

TEST(InotifyEventDecoder, HalvesWithoutAPartnerAreMovesInOrOut) {
    InotifyEventDecoder decoder;
    // Within one read: paired, and a move in.
    EXPECT_EQ(describe(Records()
                           .add(IN_MOVED_FROM, "a", 1)
                           .add(IN_MOVED_TO, "b", 1)
                           .add(IN_MOVED_TO, "c", 2)
                           .add(IN_DELETE, "d")
                           .readBy(decoder)),
              "renamed a → b; appeared c; removed d; ");
    EXPECT_FALSE(decoder.holding());
    // A move out at the end of a read, given up when nothing follows in time.
    EXPECT_EQ(describe(Records().add(IN_MODIFY, "e").add(IN_MOVED_FROM, "e", 3).readBy(decoder)), "modified e; ");
    EXPECT_EQ(describe(decoder.flush()), "removed e; ");
    EXPECT_FALSE(decoder.holding());
    // Or when the next read holds something else: the move out comes first.
    EXPECT_TRUE(describe(Records().add(IN_MOVED_FROM, "f", 4).readBy(decoder)).empty());
    EXPECT_EQ(describe(Records().add(IN_CREATE, "g").readBy(decoder)), "removed f; appeared g; ");
    // A move out in the middle of a read is not held.
    EXPECT_EQ(describe(Records().add(IN_MOVED_FROM, "h", 5).add(IN_CREATE, "i").readBy(decoder)),
              "removed h; appeared i; ");
    EXPECT_FALSE(decoder.holding());
}

}  // namespace

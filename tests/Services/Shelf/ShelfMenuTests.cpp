// The tiles' context menu built over a shelf with Fakes: which entries it
// holds for which targets, and what the entries do.

#include "ShelfTestSupport.h"

#include "Services/Shelf/ShelfMenu.h"

#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeShareTargets.h"

#include <gtest/gtest.h>

using namespace ShelfTesting;

namespace {

// The entries' titles, a separator as "-" and a submenu as "title>".
std::vector<std::string> titles(const std::vector<ShelfMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        if (entry.kind == ShelfMenuEntry::Kind::separator)
            out.push_back("-");
        else
            out.push_back(entry.title + (entry.kind == ShelfMenuEntry::Kind::submenu ? ">" : ""));
    }
    return out;
}

const ShelfMenuEntry* find(const std::vector<ShelfMenuEntry>& entries, const std::string& title) {
    for (const auto& entry : entries)
        if (entry.title == title) return &entry;
    return nullptr;
}

class ShelfMenuTests : public ::testing::Test {
protected:
    std::vector<ShelfMenuEntry> menu(const std::vector<ShelfItem>& targets) {
        return ShelfMenu::make(
            targets, {shelf(), pasteboard, fixture.workspace, share, [this](const auto& files) { previewed = files; }});
    }
    ShelfService& shelf() { return fixture.service(); }
    ShelfItem file(const std::string& name) { return shelf().fileItem(writeFile(fixture.files / name)); }
    ShelfItem batch(std::vector<ShelfItem> children) {
        ShelfItem out = shelf().grouped(std::move(children)).front();
        return out;
    }

    ShelfFixture fixture;
    FakePasteboard pasteboard;
    FakeShareTargets share;
    std::vector<std::filesystem::path> previewed;
};

TEST_F(ShelfMenuTests, EntriesFollowTheTargets) {
    ShelfItem missingFile = file("gone.txt");
    fs::remove(*missingFile.path);
    ShelfItem emptyBatch = shelf().grouped({shelf().textItem("a"), shelf().textItem("b")}).front();
    emptyBatch.children.reset();
    ShelfItem emptyBatch2 = emptyBatch;
    emptyBatch2.id.bytes[0] ^= 0xFF;

    const std::vector<std::string> fileEntries{"Open", "Show in File Manager", "Preview", "Copy", "Share…>"};
    auto with = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    share.mailer = true;
    struct Case {
        const char* name;
        std::vector<ShelfItem> targets;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"one text",
         {shelf().textItem("hello")},
         {"Open", "Copy", "-", "Save as Text File", "Save as Markdown File", "-", "Remove", "Clear Shelf"}},
        {"one link", {shelf().textItem("https://example.org")}, {"Open", "Copy", "-", "Remove", "Clear Shelf"}},
        {"one file", {file("a.txt")}, with(fileEntries, {"Send to>", "-", "Remove", "Clear Shelf"})},
        {"missing file", {missingFile}, {"Open", "Copy", "-", "Remove", "Clear Shelf"}},
        {"batch of two files",
         {batch({file("b.txt"), file("c.txt")})},
         with(fileEntries, {"Send to>", "-", "Ungroup", "Remove", "Clear Shelf"})},
        {"two files",
         {file("d.txt"), file("e.txt")},
         with(fileEntries, {"Send to>", "-", "Remove Selected", "Clear Shelf"})},
        {"two empty batches", {emptyBatch, emptyBatch2}, {"Open", "Copy", "-", "Remove", "Clear Shelf"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(menu(c.targets)), c.expected) << c.name;
}

TEST_F(ShelfMenuTests, ActionsAreGroupedWhereTheirGroupFirstComes) {
    auto first = action("first", {ShelfFileKind::other});
    auto second = action("second", {ShelfFileKind::other});
    second.group = "Convert";
    second.symbol = "doc";
    auto third = action("third", {ShelfFileKind::other});
    third.group = "Convert";
    fixture.catalog.actions = {first, second, third};
    const auto entries = menu({file("thing.bin")});
    EXPECT_EQ(titles(entries),
              (std::vector<std::string>{"Open", "Show in File Manager", "Preview", "Copy", "-", "first", "Convert>",
                                        "Send to>", "-", "Remove", "Clear Shelf"}));
    const ShelfMenuEntry* group = find(entries, "Convert");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->symbol, "doc");
    EXPECT_EQ(titles(group->children), (std::vector<std::string>{"second", "third"}));
}

TEST_F(ShelfMenuTests, SendToListsTheFoldersThatResolve) {
    const fs::path a = fixture.files / "A", b = fixture.files / "B";
    fs::create_directories(a);
    fs::create_directories(b);
    const ShelfItem item = file("f.txt");
    EXPECT_EQ(titles(find(menu({item}), "Send to")->children), (std::vector<std::string>{"Add Destination…"}));

    fixture.folderPicker.answer = std::vector<fs::path>{a, b};
    shelf().addDestination();
    fixture.bookmarks.breakBookmark(a);
    const auto entries = menu({item});
    EXPECT_EQ(titles(find(entries, "Send to")->children), (std::vector<std::string>{"B", "-", "Add Destination…"}));
    EXPECT_EQ(fixture.settings.shelfDestinations.value().size(), 2u) << "the broken bookmark stays";

    find(find(entries, "Send to")->children, "B")->run();
    shelf().waitForBackgroundWork();
    fixture.settle([&] { return fs::exists(b / "f.txt"); });
    EXPECT_TRUE(fs::exists(b / "f.txt"));
}

TEST_F(ShelfMenuTests, CommandsWorkOnWhatTheMenuCaptured) {
    const ShelfItem a = file("a.png"), b = file("b.png");
    shelf().add({a, b});
    fixture.workspace.install(
        DesktopEntry{"viewer", "/usr/share/applications/viewer.desktop", "Viewer", "org.example.viewer", "", ""});
    share.applications = {*fixture.workspace.application("viewer")};
    const auto entries = menu({a, b});

    find(entries, "Preview")->run();
    EXPECT_EQ(previewed, (std::vector<fs::path>{*a.path, *b.path}));
    find(entries, "Show in File Manager")->run();
    EXPECT_EQ(fixture.workspace.revealedFiles, (std::vector<fs::path>{*a.path, *b.path}));
    find(entries, "Copy")->run();
    ASSERT_EQ(pasteboard.writes.size(), 1u);
    EXPECT_EQ(pasteboard.writes[0].filePaths(), (std::vector<fs::path>{*a.path, *b.path}));

    const ShelfMenuEntry* sharing = find(entries, "Share…");
    ASSERT_TRUE(sharing);
    EXPECT_EQ(titles(sharing->children), (std::vector<std::string>{"Viewer"})) << "no mail composer, no Email…";
    EXPECT_EQ(sharing->children[0].applicationIcon, "org.example.viewer") << "the entry's Icon= comes along";
    sharing->children[0].run();
    ASSERT_EQ(share.opened.size(), 1u);
    EXPECT_EQ(share.opened[0].first, "viewer");

    find(entries, "Remove Selected")->run();
    EXPECT_TRUE(shelf().items().value().empty());
}

}  // namespace

#include "ShelfTestSupport.h"

#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfJobWingSupport.h"

#include "IslandCore/Island/WingContent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <chrono>
#include <thread>

using namespace ShelfTesting;

namespace {

class ShelfJobsTests : public ::testing::Test {
protected:
    ShelfItem image(const char* name) { return fixture.service().fileItem(writeFile(fixture.files / name)); }
    // An action whose run writes `count` files into the Shelf folder.
    ShelfAction writing(std::string id, int count) {
        const fs::path folder = fixture.service().shelfFolder();
        return action(std::move(id), {ShelfFileKind::image}, [folder, count](const ShelfActionInput& input) {
            input.progress->setTotalUnitCount(count);
            std::vector<fs::path> files;
            for (int i = 0; i < count; ++i) {
                files.push_back(writeFile(folder / ("out" + std::to_string(i) + ".png")));
                input.progress->advance();
            }
            return std::vector<ShelfActionResult>{ShelfActionResult::files(files)};
        });
    }
    bool jobsDone() { return fixture.service().jobs().value().empty(); }
    std::int64_t usage(const std::string& key) {
        const auto& map = fixture.settings.shelfActionUsage.value();
        auto it = map.find(key);
        return it == map.end() ? 0 : it->second;
    }

    int popovers() { return static_cast<int>(fixture.interaction.count(CloseBlocker::popover)); }

    ShelfFixture fixture;
};

TEST_F(ShelfJobsTests, FilesFromAnActionBecomeOneBatchThatUndoRemoves) {
    auto& shelf = fixture.service();
    const ShelfItem source = image("a.png");
    shelf.add({source});
    std::thread::id ranOn;
    ShelfAction act = writing("convert", 3);
    auto inner = act.run;
    act.run = [&ranOn, inner](const ShelfActionInput& input) {
        ranOn = std::this_thread::get_id();
        return inner(input);
    };
    shelf.run(act, {source});
    ASSERT_EQ(shelf.jobs().value().size(), 1u);
    EXPECT_EQ(shelf.jobs().value()[0].title, "convert");
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the work runs off the main thread";

    const ShelfItem& batch = shelf.items().value().front();
    ASSERT_EQ(batch.kind, ShelfItem::Kind::batch);
    EXPECT_EQ(batch.title, "3 items");
    for (const auto& child : *batch.children) {
        EXPECT_EQ(child.kind, ShelfItem::Kind::image);
        EXPECT_TRUE(child.ownedCopy);
    }
    EXPECT_EQ(shelf.undoIDs().value(), ShelfService::ItemIDs{batch.id});
    shelf.undo();
    EXPECT_EQ(shelf.items().value().size(), 1u);
    EXPECT_TRUE(shelf.undoIDs().value().empty());
    EXPECT_TRUE(names(fixture.shelfFolder()).empty()) << "undo deletes the outputs";
    EXPECT_TRUE(fs::exists(*source.path));
}

TEST_F(ShelfJobsTests, TheUndoListLastsTwentySecondsAndHoldsOnlyTheLatestJob) {
    auto& shelf = fixture.service();
    const ShelfItem source = image("a.png");
    ShelfAction one = action("one", {ShelfFileKind::image}, [](const ShelfActionInput&) {
        return std::vector<ShelfActionResult>{ShelfActionResult::text("first")};
    });
    ShelfAction two = action("two", {ShelfFileKind::image}, [](const ShelfActionInput&) {
        return std::vector<ShelfActionResult>{ShelfActionResult::text("second"),
                                              ShelfActionResult::link(*URL::parse("https://a.example.com"))};
    });
    shelf.run(one, {source});
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    fixture.queue.advance(10);
    shelf.run(two, {source});
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    ASSERT_EQ(shelf.undoIDs().value().size(), 2u);
    const auto latest = shelf.undoIDs().value();

    fixture.queue.advance(10.5);  // the first job's clear comes due
    EXPECT_EQ(shelf.undoIDs().value(), latest);
    fixture.queue.advance(9);
    EXPECT_EQ(shelf.undoIDs().value(), latest) << "still within 20 s of the second job";
    fixture.queue.advance(1);
    EXPECT_TRUE(shelf.undoIDs().value().empty());
}

TEST_F(ShelfJobsTests, FailuresMessagesAndCancellationEndInAToast) {
    auto& shelf = fixture.service();
    const ShelfItem source = image("a.png");
    shelf.add({source});
    const struct {
        const char* name;
        ShelfAction::Run run;
        const char* toast;
    } cases[] = {
        {"a message",
         [](const ShelfActionInput&) {
             return std::vector<ShelfActionResult>{ShelfActionResult::message("Copied as plain text")};
         },
         "Copied as plain text"},
        {"the action's own error",
         [](const ShelfActionInput&) -> std::vector<ShelfActionResult> {
             throw ShelfActionError("Couldn't create the archive");
         },
         "Couldn't create the archive"},
        // Other errors' texts (full paths, library wording) go to the log only.
        {"a file-system error",
         [](const ShelfActionInput&) -> std::vector<ShelfActionResult> {
             throw fs::filesystem_error("cannot copy file", "/home/ann/Private/Tax 2025.pdf", "/home/ann/.local/x",
                                        std::make_error_code(std::errc::no_space_on_device));
         },
         "Couldn't read or write \u201cTax 2025.pdf\u201d"},
        {"another error",
         [](const ShelfActionInput&) -> std::vector<ShelfActionResult> {
             throw std::runtime_error("/home/ann/x: disk full");
         },
         "The action failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shelf.run(action("x", {ShelfFileKind::image}, c.run), {source});
        ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
        EXPECT_EQ(shelf.toast().value(), c.toast);
        EXPECT_EQ(shelf.items().value().size(), 1u);
        EXPECT_TRUE(shelf.undoIDs().value().empty());
        fixture.queue.advance(3.9);
        EXPECT_TRUE(shelf.toast().value());
        fixture.queue.advance(0.2);
        EXPECT_FALSE(shelf.toast().value());
    }
    const auto logged = fixture.logs.messages("app");
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("/home/ann/Private/Tax 2025.pdf") != std::string::npos &&
               line.find("cannot copy file") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("/home/ann/x: disk full") != std::string::npos;
    }));

    shelf.run(action("slow", {ShelfFileKind::image},
                     [](const ShelfActionInput& input) -> std::vector<ShelfActionResult> {
                         input.progress->setTotalUnitCount(10);
                         while (!input.progress->isCancelled())
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         input.progress->throwIfCancelled();
                         return {ShelfActionResult::text("never")};
                     }),
              {source});
    shelf.cancelJob(shelf.jobs().value().front().id);
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_EQ(shelf.toast().value(), "Cancelled");
    EXPECT_EQ(shelf.items().value().size(), 1u);
}

TEST_F(ShelfJobsTests, UsesAreCountedForSelectionsOfOneKind) {
    auto& shelf = fixture.service();
    const ShelfItem png = image("a.png"), pdf = image("b.pdf");
    shelf.run(action("compress", {ShelfFileKind::image}), {png});
    shelf.run(action("compress", {ShelfFileKind::image, ShelfFileKind::pdf}), {png, pdf});
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_EQ(fixture.settings.shelfActionUsage.value(), (std::map<std::string, std::int64_t>{{"image:compress", 1}}));

    fixture.textPrompt.whileShown = [this] { EXPECT_EQ(popovers(), 1) << "the island stays open under the prompt"; };
    shelf.run(action("rename", {ShelfFileKind::image}), {png});
    EXPECT_EQ(fixture.textPrompt.requests.size(), 1u);
    EXPECT_EQ(fixture.textPrompt.requests[0].initialText, "{name} {n}");
    EXPECT_EQ(fixture.textPrompt.requests[0].acceptTitle, "Make Copies");
    EXPECT_TRUE(shelf.jobs().value().empty()) << "a cancelled prompt starts no job";
    EXPECT_EQ(usage("image:rename"), 1) << "but the use still counts";
    EXPECT_EQ(popovers(), 0);

    std::optional<std::string> pattern;
    fixture.textPrompt.answer = "";
    shelf.run(action("rename", {ShelfFileKind::image},
                     [&pattern](const ShelfActionInput& input) {
                         pattern = input.parameter;
                         return std::vector<ShelfActionResult>{};
                     }),
              {png});
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_EQ(pattern, std::optional<std::string>("")) << "an emptied field is still a pattern";
}

TEST_F(ShelfJobsTests, TheInputHoldsTheSelectionsFilesTextsAndLinks) {
    auto& shelf = fixture.service();
    const ShelfItem a = image("a.png");
    ShelfItem gone = image("gone.png");
    fs::remove(*gone.path);
    const ShelfItem batch =
        shelf.grouped({shelf.textItem("note"), gone, shelf.textItem("https://example.com/x"), a}).front();
    ShelfActionInput seen;
    shelf.run(action("look", {},
                     [&seen](const ShelfActionInput& input) {
                         seen = input;
                         return std::vector<ShelfActionResult>{};
                     }),
              {batch});
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_EQ(seen.files, std::vector<fs::path>{*a.path});
    EXPECT_EQ(seen.texts, std::vector<std::string>{"note"});
    ASSERT_EQ(seen.links.size(), 1u);
    EXPECT_EQ(seen.links[0].absoluteString(), "https://example.com/x");
    EXPECT_EQ(seen.progress->totalUnitCount(), 0);
    EXPECT_FALSE(seen.parameter);
}

TEST_F(ShelfJobsTests, ApplicableAndSuggestedActions) {
    auto& shelf = fixture.service();
    fixture.catalog.actions = {action("compress", {ShelfFileKind::image}),
                               action("pdf.merge", {ShelfFileKind::pdf}, {}, 2),
                               action("zip", {ShelfFileKind::image, ShelfFileKind::pdf, ShelfFileKind::folder}),
                               action("ocr", {ShelfFileKind::image}), action("resize.1600", {ShelfFileKind::image})};
    fixture.catalog.recipes = {{"builtin.web", action("recipe.builtin.web", {ShelfFileKind::image})},
                               {"builtin.share", action("recipe.builtin.share", {ShelfFileKind::image})}};
    fixture.catalog.candidates = {
        {ShelfFileKind::image, {"recipe.builtin.web", "compress", "ocr", "missing", "resize.1600"}},
        {ShelfFileKind::pdf, {"pdf.merge", "zip"}}};
    auto ids = [](const std::vector<ShelfAction>& actions) {
        std::vector<std::string> out;
        for (const auto& a : actions) out.push_back(a.id);
        return out;
    };
    const ShelfItem a = image("a.png"), b = image("b.png"), c = image("c.jpg"), pdf = image("d.pdf");

    EXPECT_EQ(ids(shelf.applicableActions({a, b, c})),
              (std::vector<std::string>{"compress", "zip", "ocr", "resize.1600", "recipe.builtin.web",
                                        "recipe.builtin.share"}))
        << "recipes follow in their stored order";
    EXPECT_EQ(ids(shelf.applicableActions({a, pdf})), std::vector<std::string>{"zip"});
    EXPECT_EQ(ids(shelf.applicableActions({pdf})), std::vector<std::string>{"zip"}) << "merging needs two";
    EXPECT_TRUE(shelf.applicableActions({}).empty());

    EXPECT_TRUE(shelf.suggestedActions({a, pdf}).empty());
    EXPECT_EQ(ids(shelf.suggestedActions({a})), (std::vector<std::string>{"recipe.builtin.web", "compress", "ocr"}));
    fixture.settings.shelfActionUsage.set({{"image:resize.1600", 5}, {"image:ocr", 5}, {"image:compress", 1}});
    EXPECT_EQ(ids(shelf.suggestedActions({a, b})), (std::vector<std::string>{"ocr", "resize.1600", "compress"}));
    EXPECT_EQ(ids(shelf.suggestedActions({pdf})), std::vector<std::string>{"zip"}) << "merging one PDF does not apply";
}

TEST_F(ShelfJobsTests, TheJobWingFollowsTheFirstJob) {
    auto& shelf = fixture.service();
    const ShelfItem source = image("a.png");
    // Each job waits until the test sets its progress and lets it finish.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, bool> open;
    };
    auto gate = std::make_shared<Gate>();
    auto held = [gate](std::string name) {
        return action(name, {ShelfFileKind::image}, [gate, name](const ShelfActionInput&) {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] { return gate->open[name]; });
            return std::vector<ShelfActionResult>{};
        });
    };
    auto finish = [&](const std::string& name) {
        {
            std::lock_guard lock(gate->mutex);
            gate->open[name] = true;
        }
        gate->changed.notify_all();
    };
    auto wing = [&] { return fixture.activities.activity(ShelfService::kJobActivityID); };
    auto priority = [&]() -> std::optional<int64_t> {
        for (const auto& entry : fixture.activities.queue().entries())
            if (entry.id == ShelfService::kJobActivityID) return entry.priority;
        return std::nullopt;
    };

    EXPECT_FALSE(wing());
    shelf.run(held("first"), {source});
    shelf.run(held("second"), {source});
    ASSERT_TRUE(wing());
    EXPECT_EQ(priority(), 60);
    EXPECT_EQ(wing()->sectionID, "shelf");
    EXPECT_EQ(wing()->wingWidth, 48);
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("0%", WingTint::primaryText())) << "a total of 0 shows 0%";
    EXPECT_EQ(wing()->leadingContent(), WingContent::ring(0.0, WingTint::accent(), "wand.and.stars"));

    const auto jobs = shelf.jobs().value();
    jobs[0].progress->setTotalUnitCount(1000);
    jobs[0].progress->setCompletedUnitCount(425);
    jobs[1].progress->setTotalUnitCount(4);
    jobs[1].progress->setCompletedUnitCount(3);
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("42%", WingTint::primaryText()));
    int ticks = 0;
    Cancellable watching = wing()->contentChanged->sink([&](std::monostate) { ++ticks; });
    fixture.queue.advance(0.9);
    EXPECT_EQ(ticks, 3) << "the wing looks again every 0.3 s";

    finish("first");
    ASSERT_TRUE(fixture.settle([&] { return shelf.jobs().value().size() == 1; }));
    ASSERT_TRUE(wing());
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("75%", WingTint::primaryText())) << "now the second job";
    finish("second");
    ASSERT_TRUE(fixture.settle([&] { return jobsDone(); }));
    EXPECT_FALSE(wing()) << "the wing ends with the last job";
}

TEST(ShelfJobWingTests, PercentText) {
    EXPECT_EQ(ShelfJobWingSupport::text(std::nullopt), "\xE2\x80\xA6");
    EXPECT_EQ(ShelfJobWingSupport::text(0.999), "99%");
    EXPECT_EQ(ShelfJobWingSupport::text(1.0), "100%");
    ShelfJobProgress over;
    over.setTotalUnitCount(2);
    over.setCompletedUnitCount(5);
    EXPECT_EQ(ShelfJobWingSupport::fraction(over), 1.0) << "never past the end";
}

}  // namespace

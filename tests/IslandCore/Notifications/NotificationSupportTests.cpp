#include "IslandCore/Notifications/NotificationDeduper.h"
#include "IslandCore/Notifications/NotificationSupport.h"

#include <gtest/gtest.h>

namespace {

AXNode node(std::string role, std::vector<AXNode> children = {}) {
    AXNode n;
    n.role = std::move(role);
    n.children = std::move(children);
    return n;
}

AXNode text(std::string value, std::optional<std::string> id = std::nullopt) {
    AXNode n = node("AXStaticText");
    n.value = std::move(value);
    n.identifier = std::move(id);
    return n;
}

AXNode image(std::optional<std::string> description) {
    AXNode n = node("AXImage");
    n.description = std::move(description);
    return n;
}

AXNode banner(std::vector<AXNode> children, std::optional<std::string> description = std::nullopt) {
    AXNode n = node("AXGroup", std::move(children));
    n.subrole = "AXNotificationCenterBanner";
    n.description = std::move(description);
    return n;
}

AXNode pressable(std::vector<AXNode> children) {
    AXNode n = node("AXGroup", std::move(children));
    n.actions = {"AXPress"};
    return n;
}

struct Read {
    std::optional<std::string> app;
    std::string title;
    std::optional<std::string> subtitle, body;
};

void expectRead(const std::optional<MirroredNotification>& n, const Read& r, const std::string& label) {
    ASSERT_TRUE(n.has_value()) << label;
    EXPECT_EQ(n->app, r.app) << label;
    EXPECT_EQ(n->title, r.title) << label;
    EXPECT_EQ(n->subtitle, r.subtitle) << label;
    EXPECT_EQ(n->body, r.body) << label;
    EXPECT_EQ(n->id,
              r.app.value_or("") + "\x1f" + r.title + "\x1f" + r.subtitle.value_or("") + "\x1f" + r.body.value_or(""));
}

TEST(NotificationSupportTest, BannersAreReadFromLabelsPositionsOrTheDescription) {
    AXNode closeButton = node("AXButton", {text("Close")});
    const struct {
        const char* label;
        AXNode banner;
        std::optional<Read> read;
    } cases[] = {
        {"labelled in any order",
         banner({text("B", "body"), closeButton, text("S", "subtitle"), text("  T \n", "title")}),
         Read{std::nullopt, "T", "S", "B"}},
        {"labelled without subtitle", banner({image("Mail"), text("T", "title"), text("B", "body")}),
         Read{"Mail", "T", std::nullopt, "B"}},
        {"positional, app repeated",
         banner({node("AXGroup", {image("mail")}), text("Mail"), text("Subject"), text("Line one"), text("Line two")}),
         Read{"mail", "Subject", "Line one", "Line two"}},
        {"description with app", banner({}, "Calendar, Standup, in 5 minutes"),
         Read{"Calendar", "Standup", std::nullopt, "in 5 minutes"}},
        {"short description", banner({}, "Reminders, Buy milk"),
         Read{std::nullopt, "Reminders", std::nullopt, "Buy milk"}},
        {"app prefix of the description",
         banner({text("Lunch"), text("See you at noon")}, "Mail, Lunch, See you at noon"),
         Read{"Mail", "Lunch", std::nullopt, "See you at noon"}},
        {"nothing usable", banner({image(std::nullopt), closeButton}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto n = NotificationSupport::parse(c.banner, {3, 1});
        if (!c.read) {
            EXPECT_FALSE(n.has_value()) << c.label;
            continue;
        }
        expectRead(n, *c.read, c.label);
        EXPECT_EQ(n->path, (std::vector<int>{3, 1}));
    }
}

TEST(NotificationSupportTest, BannerSearchFindsCandidatesInTreeOrder) {
    AXNode subroleOnly = node("AXWindow", {text("Exact")});
    subroleOnly.subrole = "AXNotificationCenter";
    AXNode containsLater = node("AXGroup", {text("Not a banner")});
    containsLater.subrole = "XAXNotificationCenterAlert";
    AXNode buttonsOnly = pressable({node("AXButton", {text("Reply")})});
    buttonsOnly.children.push_back(node("AXGroup", {node("AXButton"), banner({}, "Inner, text")}));
    AXNode empty = banner({banner({}, "Nested, text")});
    const AXNode root =
        node("AXApplication",
             {
                 node("AXGroup", {subroleOnly}),  // [0, 0]
                 containsLater,  // [1] no candidate
                 buttonsOnly,  // [2] no text of its own: searched, inner at [2, 1]
                 empty,  // [3] parses nothing itself: nested at [3, 0]
                 banner({text("Outer", "title"), banner({text("Hidden", "title")})}),  // [4], the inner one unvisited
                 pressable({text("Pressable group")}),  // [5]
             });
    std::vector<std::pair<std::string, std::vector<int>>> found;
    for (const auto& n : NotificationSupport::banners(root)) found.emplace_back(n.title, n.path);
    EXPECT_EQ(
        found,
        (std::vector<std::pair<std::string, std::vector<int>>>{
            {"Exact", {0, 0}}, {"Inner", {2, 1, 1}}, {"Nested", {3, 0}}, {"Outer", {4}}, {"Pressable group", {5}}}));
}

TEST(NotificationSupportTest, WingTextJoinsShortTitlesAndCutsByCharacters) {
    const auto wing = [](std::string title, std::optional<std::string> body, int limit = 60) {
        MirroredNotification n;
        n.title = std::move(title);
        n.body = std::move(body);
        return NotificationSupport::wingText(n, limit);
    };
    const std::string title23(23, 't'), title24(24, 't');
    EXPECT_EQ(wing(title23, "body"), title23 + ": body");
    EXPECT_EQ(wing(title24, "body"), title24);
    EXPECT_EQ(wing(std::string(61, 'x'), std::nullopt), std::string(59, 'x') + "\u2026");
    EXPECT_EQ(wing(std::string(60, 'x'), std::nullopt), std::string(60, 'x'));
    // A family emoji is one character and is never cut in half.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_EQ(wing("ab" + family + "cd", std::nullopt, 4), "ab" + family + "\u2026");
}

TEST(NotificationSupportTest, DeduperRemembersForItsWindow) {
    MirroredNotification a, b;
    a.id = "a";
    b.id = "b";
    NotificationDeduper deduper(30);
    const Date t = Date::fromSecondsSince1970(1000);
    EXPECT_EQ(deduper.fresh({a, a}, t).size(), 2u);  // both copies of one call are new
    EXPECT_TRUE(deduper.fresh({a}, t.adding(29.9)).empty());
    EXPECT_EQ(deduper.fresh({b}, t.adding(30)).size(), 1u);
    EXPECT_EQ(deduper.fresh({a}, t.adding(59.8)).size(), 0u);  // seen again at 29.9, still fresh
    EXPECT_EQ(deduper.fresh({a}, t.adding(89.8)).size(), 1u);
}

TEST(NotificationSupportTest, BusTextsAreMadeSafe) {
    const struct {
        const char* body;
        const char* plain;
    } bodies[] = {
        {"<b>Bold</b> and <i>it</i>", "Bold and it"},
        {"<a href=\"https://x\">link</a>", "link"},
        {"Fish &amp; chips &lt;3 &#x1F600;&#65;", "Fish & chips <3 \U0001F600A"},
        {"a < b and c > d", "a < b and c > d"},
        {"&bogus; &#xD800; &", "&bogus; &#xD800; &"},
        {"<img src=\"/etc/passwd\" alt=\"x\"/>done", "done"},
    };
    for (const auto& c : bodies) EXPECT_EQ(NotificationSupport::plainText(c.body), c.plain) << c.body;

    const struct {
        const char* id;
        bool safe;
    } ids[] = {{"org.gnome.Evolution", true},
               {"firefox-esr", true},
               {"a_b", true},
               {"../x", false},
               {".hidden", false},
               {"", false},
               {"a/b", false},
               {"a b", false},
               {"x;rm", false},
               {"caf\xc3\xa9", false}};
    for (const auto& c : ids) EXPECT_EQ(NotificationSupport::isSafeDesktopID(c.id), c.safe) << c.id;
    EXPECT_EQ(NotificationSupport::isSafeDesktopID(std::string(241, 'a')), false);
}

TEST(NotificationSupportTest, ABusCallReadsBackAsOneBanner) {
    AXNode root = node("AXApplication", {NotificationSupport::bannerNode("Mail", "Lunch", "See you at noon"),
                                         NotificationSupport::bannerNode("", "Only a title", "")});
    const auto found = NotificationSupport::banners(root);
    ASSERT_EQ(found.size(), 2u);
    expectRead(found[0], Read{"Mail", "Lunch", std::nullopt, "See you at noon"}, "with app");
    expectRead(found[1], Read{std::nullopt, "Only a title", std::nullopt, std::nullopt}, "bare");
    EXPECT_EQ(found[1].path, std::vector<int>{1});
    EXPECT_EQ(NotificationSupport::wingText(found[0], 60), "Lunch: See you at noon");
}

}  // namespace

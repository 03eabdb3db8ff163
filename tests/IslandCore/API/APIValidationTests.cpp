#include "IslandCore/API/APIValidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The code of the APIError `work` throws, or "" when it throws none.
std::string errorCode(const std::function<void()>& work) {
    try {
        work();
    } catch (const APIError& error) {
        EXPECT_EQ(error.status, 400);
        return error.code;
    }
    return "";
}

std::string repeated(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// A family of four with skin tones, joined by U+200D: one character.
const std::string kFamily =
    "\xF0\x9F\x91\xA8\xF0\x9F\x8F\xBB\xE2\x80\x8D\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBB\xE2\x80\x8D"
    "\xF0\x9F\x91\xA7\xF0\x9F\x8F\xBB\xE2\x80\x8D\xF0\x9F\x91\xA6\xF0\x9F\x8F\xBB";

ActivityRequest activity(std::string text) {
    ActivityRequest request;
    request.text = std::move(text);
    return request;
}

TEST(APIValidationDecode, TypesAndRequiredKeys) {
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {R"({"text":"Build","unknown":[1,2]})", true},
        {R"({"text":"Build","priority":null,"progress":1})", true},
        {R"({"text":"Build","progress":0.5,"expiresIn":3})", true},
        {R"({"icon":"hammer"})", false},
        {R"({"text":null})", false},
        {R"({"text":5})", false},
        {R"({"text":"x","progress":"0.5"})", false},
        {R"({"text":"x","priority":"High"})", false},
        {R"(["text"])", false},
        {"", false},
        {"{", false},
    };
    for (const auto& c : cases) {
        const std::string code = errorCode([&] { APIValidation::decodeActivity(c.body); });
        EXPECT_EQ(code, c.ok ? "" : "bad_json") << c.body;
    }
    EXPECT_EQ(APIValidation::decodeActivity(R"({"text":"x","priority":"high"})").priority, APIPriority::high);
    EXPECT_EQ(errorCode([] { APIValidation::decodeAuth(R"({"name":"x","scopes":["shelf","wings"]})"); }), "bad_json");
    EXPECT_EQ(errorCode([] { APIValidation::decodeShelf(R"({"files":"/tmp/a"})"); }), "bad_json");
    EXPECT_EQ(errorCode([] { APIValidation::decodeMedia(R"({"action":"stop"})"); }), "bad_json");
    try {
        APIValidation::decodeIsland("{}");
    } catch (const APIError& error) {
        EXPECT_TRUE(error.message.starts_with("The body isn't valid JSON for this request: ")) << error.message;
    }
}

TEST(APIValidationText, MissingText) {
    EXPECT_EQ(errorCode([] { APIValidation::checkText(" \n\t\xE2\x80\xA8 "); }), "missing_text");
    EXPECT_EQ(errorCode([] { APIValidation::checkText(" x "); }), "");
}

// Every length rule counts user-perceived characters, whatever their size in
// bytes or code points: a rule's limit of them passes, one more fails.
TEST(APIValidationLengths, CountUserPerceivedCharacters) {
    const struct {
        const char* name;
        std::string character;
        bool formatCharacters;  // U+200D joins it: never allowed in a name or reason
    } characters[] = {
        {"ASCII", "a", false},
        {"combining marks", "e\xCC\x81\xCC\xA3", false},  // e, acute, dot below
        {"a letter with thirty marks", "e" + repeated("\xCC\x81", 30), false},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", false},  // two regional indicators
        {"emoji with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", false},
        {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", false},
        {"ZWJ family with skin tones", kFamily, true},  // 11 code points, 41 bytes
    };
    const struct {
        const char* rule;
        size_t limit;
        std::function<void(const std::string&)> check;
        const char* refusal;
        bool refusesFormatCharacters;
    } rules[] = {
        {"activity text", 120, [](const std::string& s) { APIValidation::check(activity(s)); }, "text_too_long", false},
        {"alert text", 120,
         [](const std::string& s) {
             AlertRequest alert;
             alert.text = s;
             APIValidation::check(alert);
         },
         "text_too_long", false},
        {"shelf text", 20000,
         [](const std::string& s) {
             APIValidation::check(ShelfRequest{s, std::nullopt, std::nullopt});
         },
         "text_too_long", false},
        {"access name", 40,
         [](const std::string& s) {
             APIValidation::check(AuthRequest{" " + s + "\t", {APIScope::shelf}, std::nullopt});
         },
         "bad_name", true},
        {"access reason", 200,
         [](const std::string& s) {
             APIValidation::check(AuthRequest{"Deploy", {APIScope::shelf}, s});
         },
         "bad_reason", true},
    };
    for (const auto& rule : rules)
        for (const auto& c : characters) {
            if (rule.refusesFormatCharacters && c.formatCharacters) continue;
            EXPECT_EQ(errorCode([&] { rule.check(repeated(c.character, rule.limit)); }), "")
                << rule.rule << ", " << c.name;
            EXPECT_EQ(errorCode([&] { rule.check(repeated(c.character, rule.limit + 1)); }), rule.refusal)
                << rule.rule << ", " << c.name;
        }
    // 88 families are 968 code points and 3,608 bytes, and 88 characters.
    EXPECT_EQ(errorCode([] { APIValidation::checkText(repeated(kFamily, 88)); }), "");
    // In a name the joiners are hidden characters, whatever the length.
    try {
        APIValidation::check(AuthRequest{repeated(kFamily, 40), {APIScope::shelf}, std::nullopt});
        ADD_FAILURE() << "a name with joiners passed";
    } catch (const APIError& error) {
        EXPECT_EQ(error.message, "name can't contain control or direction characters");
    }
}

TEST(APIValidationActivity, RulesInOrder) {
    const auto with = [](auto change) {
        ActivityRequest request = activity("Build");
        change(request);
        return errorCode([&] { APIValidation::check(request); });
    };
    EXPECT_EQ(with([](ActivityRequest&) {}), "");
    EXPECT_EQ(with([](ActivityRequest& r) { r.icon = std::string(64, 'a'); }), "");
    EXPECT_EQ(with([](ActivityRequest& r) { r.icon = std::string(65, 'a'); }), "bad_icon");
    EXPECT_EQ(with([](ActivityRequest& r) { r.icon = ""; }), "bad_icon");
    EXPECT_EQ(with([](ActivityRequest& r) { r.icon = "Hammer.fill"; }), "bad_icon");
    EXPECT_EQ(with([](ActivityRequest& r) { r.tint = "#"; }), "bad_tint");
    EXPECT_EQ(with([](ActivityRequest& r) { r.progress = 1; }), "");
    EXPECT_EQ(with([](ActivityRequest& r) { r.progress = 1.01; }), "bad_progress");
    EXPECT_EQ(with([](ActivityRequest& r) { r.expiresIn = 86400; }), "");
    EXPECT_EQ(with([](ActivityRequest& r) { r.expiresIn = 0.5; }), "bad_expiry");
    EXPECT_EQ(with([](ActivityRequest& r) { r.expiresIn = 86400.5; }), "bad_expiry");
    EXPECT_EQ(with([](ActivityRequest& r) { r.url = "ssh://host"; }), "bad_url");
    EXPECT_EQ(with([](ActivityRequest& r) {
                  r.text = "";
                  r.icon = "BAD";
              }),
              "missing_text");
}

TEST(APIValidationAlert, DurationAndSounds) {
    AlertRequest request;
    request.text = "Done";
    request.duration = 30;
    EXPECT_EQ(errorCode([&] { APIValidation::check(request); }), "");
    request.duration = 30.01;
    EXPECT_EQ(errorCode([&] { APIValidation::check(request); }), "bad_duration");
    request.duration.reset();
    request.sound = "glass";
    try {
        APIValidation::check(request);
        FAIL();
    } catch (const APIError& error) {
        EXPECT_EQ(error.code, "bad_sound");
        EXPECT_EQ(error.message,
                  "sound must be one of: Basso, Blow, Bottle, Frog, Funk, Glass, Hero, Morse, Ping, Pop, Purr, Sosumi, "
                  "Submarine, Tink");
    }
}

TEST(APIValidationAuth, NameReasonAndScopes) {
    const auto code = [](std::string name, std::vector<APIScope> scopes, std::optional<std::string> reason = {}) {
        return errorCode([&] { APIValidation::check(AuthRequest{name, scopes, reason}); });
    };
    const std::vector<APIScope> shelf{APIScope::shelf};
    EXPECT_EQ(code("\tDeploy\t", shelf), "");
    EXPECT_EQ(code("  " + std::string(40, 'n') + "  ", shelf), "");
    EXPECT_EQ(code(std::string(41, 'n'), shelf), "bad_name");
    EXPECT_EQ(code(" \t ", shelf), "bad_name");
    EXPECT_EQ(code("De\tploy", shelf), "bad_name");
    EXPECT_EQ(code("De\xE2\x80\xAEploy", shelf), "bad_name");  // right-to-left override
    EXPECT_EQ(code("Deploy", {}), "no_scopes");
    EXPECT_EQ(code("Deploy", shelf, std::string(200, 'r')), "");
    EXPECT_EQ(code("Deploy", shelf, std::string(201, 'r')), "bad_reason");
    EXPECT_EQ(code("Deploy", shelf, "why\n"), "bad_reason");
}

TEST(APIValidationShelf, ExactlyOnePart) {
    const auto code = [](ShelfRequest request) { return errorCode([&] { APIValidation::check(request); }); };
    EXPECT_EQ(code({"note", std::nullopt, std::vector<std::string>{}}), "");
    EXPECT_EQ(code({"", std::nullopt, std::nullopt}), "");
    EXPECT_EQ(code({"note", "https://example.com", std::nullopt}), "bad_shelf");
    EXPECT_EQ(code({}), "bad_shelf");
    EXPECT_EQ(code({std::nullopt, "https://user:pw@example.com/x", std::nullopt}), "");
    EXPECT_EQ(code({std::nullopt, "ftp://example.com", std::nullopt}), "bad_url");
    EXPECT_EQ(code({std::nullopt, std::nullopt, std::vector<std::string>(51, "relative")}), "too_many_files");
    EXPECT_EQ(code({std::nullopt, std::nullopt, std::vector<std::string>{"/tmp/a", "~/b"}}), "bad_path");
}

// A control character in a path is refused before anything looks for the
// file: the file system would see a path only up to a NUL.
TEST(APIValidationShelf, PathsWithControlCharacters) {
    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {std::string("/tmp/report.pdf\0.png", 20), true},
        {std::string("/tmp/\0", 6), true},
        {"/tmp/report\n.png", true},
        {"/tmp/report\r", true},
        {"/tmp/a\tb", true},
        {"/tmp/\x1B[31mred", true},
        {"/tmp/\x7F", true},
        {"/tmp/next\xC2\x85line", true},  // U+0085
        {"/tmp/\xC2\x9B"
         "31m",
         true},  // U+009B
        {"/tmp/with space/r\xC3\xA9sum\xC3\xA9.pdf", false},
        {"/tmp/" + kFamily + ".png", false},
        {"/tmp/\xE2\x80\xAEgnp.exe", false},  // a direction mark is a format character, not a control
    };
    for (const auto& c : cases) {
        try {
            APIValidation::check(
                ShelfRequest{std::nullopt, std::nullopt, std::vector<std::string>{"/tmp/first", c.path}});
            EXPECT_FALSE(c.refused) << c.path;
        } catch (const APIError& error) {
            EXPECT_TRUE(c.refused) << c.path;
            EXPECT_EQ(error.code, "bad_path");
            EXPECT_EQ(error.message, "file paths can't contain control characters");
        }
    }
}

TEST(APIValidationValues, IdsSymbolsAndTints) {
    EXPECT_TRUE(APIValidation::validID("Build-1_a.b"));
    EXPECT_TRUE(APIValidation::validID(std::string(64, 'x')));
    EXPECT_FALSE(APIValidation::validID(std::string(65, 'x')));
    EXPECT_FALSE(APIValidation::validID(""));
    EXPECT_FALSE(APIValidation::validID("a%20b"));
    EXPECT_FALSE(APIValidation::validID("caf\xC3\xA9"));
    EXPECT_FALSE(APIValidation::validID("a\r\n"));

    using RGB = APIValidation::RGB;
    const struct {
        const char* tint;
        std::optional<RGB> colour;
    } cases[] = {
        {"#FF8000", RGB{1, 128 / 255.0, 0}},
        {"ff8000", RGB{1, 128 / 255.0, 0}},
        {"\t#ff8000 ", RGB{1, 128 / 255.0, 0}},
        {"+FFFFF", RGB{15 / 255.0, 1, 1}},
        {"-00000", RGB{0, 0, 0}},
        {"-00001", std::nullopt},
        {"#ff8000\n", std::nullopt},
        {"#", std::nullopt},
        {"#fff", std::nullopt},
        {"#ff8000ff", std::nullopt},
        {"0x1234", std::nullopt},
        {"orange", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(APIValidation::rgb(c.tint), c.colour) << c.tint;
}

TEST(APIValidationValues, HiddenCharactersByCategory) {
    EXPECT_FALSE(APIValidation::hasHiddenCharacters("Deploy bot \xE2\x9C\x93"));
    for (const char* hidden : {"\x7F", "\xC2\x85", "\xC2\xAD", "\xD8\x9C", "\xE2\x80\x8B", "\xE2\x80\x8F",
                               "\xE2\x81\xA6", "\xEF\xBB\xBF", "\xF3\xA0\x80\x81"})
        EXPECT_TRUE(APIValidation::hasHiddenCharacters(std::string("a") + hidden)) << hidden;
}

TEST(APIValidationValues, Links) {
    const struct {
        std::string link;
        bool openable;
        bool needsConsent;
    } cases[] = {
        {"https://example.com/build/42", true, false},
        {"HTTP://example.com", true, false},
        {"https://user@example.com", false, false},
        {"https://user:pw@example.com", false, false},
        {"https:///nohost", false, false},
        {"myapp://open/42", true, true},
        {"x-github-client://x", true, true},
        {"file:///etc/passwd", false, true},
        {"JavaScript:alert(1)", false, true},
        {"facetime-audio:123", false, true},
        {"x-apple-reminder://x", false, true},
        {"itms-apps://x", false, true},
        {"1app://x", false, true},
        {"no scheme", false, true},
        {"https://example.com/" + std::string(2048 - 20, 'a'), true, false},
        {"https://example.com/" + std::string(2049 - 20, 'a'), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(APIValidation::isOpenableURL(c.link), c.openable) << c.link.substr(0, 40);
        EXPECT_EQ(APIValidation::needsConfirmation(c.link), c.needsConsent) << c.link.substr(0, 40);
    }
    EXPECT_TRUE(APIValidation::isWebURL("https://user:pw@example.com"));
    EXPECT_FALSE(APIValidation::isWebURL("myapp://x"));
}

}  // namespace

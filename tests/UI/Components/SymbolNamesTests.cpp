// The symbol names Korvid shows and documents, each drawn with a real icon
// rather than the fallback square: the names docs/API.md lists and uses in
// its examples, the names the sources pass to whatever draws a symbol, and
// the names the code's own symbol tables hand out.
//
// The sources are read as text: a string literal in the form of a symbol
// name ("bell.fill") counts when the statement around it speaks of a symbol
// (it names a symbol or system image, builds a wing's icon or ring, or makes
// a view that takes a symbol first: IconButton, EmptyStateView, CircleButton,
// TransportButton). Literals handed to Qt's string macros, to find() and to
// a wing's own kind of view (WingContent::custom) are other words. The
// tables whose names sit apart from such a statement are asked directly.

#include "IslandCore/API/APIScope.h"
#include "IslandCore/Home/HomeSupport.h"
#include "IslandCore/Onboarding/OnboardingInfo.h"
#include "IslandCore/Permissions/OnboardingPermission.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "IslandCore/Settings/SettingsPage.h"
#include "IslandCore/Utilities/AccessorySupport.h"
#include "IslandCore/Utilities/WeatherSupport.h"
#include "UI/Components/SymbolTable.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TestPaths::source();

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Symbol names: lower-case words and digits joined by dots.
bool isSymbolName(std::string_view text) {
    if (text.empty() || text.front() < 'a' || text.front() > 'z' || text.back() == '.') return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!word && !(c == '.' && text[i - 1] != '.')) return false;
    }
    return true;
}

// A string literal of the code: its text and where its opening quote is.
struct Literal {
    std::string text;
    size_t at;
};

// The code's string literals, and the code with its comments blanked (so
// that the words around a literal are code). Raw strings are not read.
std::vector<Literal> literals(std::string& code) {
    std::vector<Literal> found;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code.compare(i, 2, "//") == 0) {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            std::fill(code.begin() + std::ptrdiff_t(i), code.begin() + std::ptrdiff_t(end), ' ');
            i = end - 1;
        } else if (code[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(code[i - 1])))) {
            // A character, not a digit separator (1'000).
            for (++i; i < code.size() && code[i] != '\'' && code[i] != '\n'; ++i)
                if (code[i] == '\\') ++i;
        } else if (code[i] == '"') {
            Literal literal{{}, i};
            for (++i; i < code.size() && code[i] != '"' && code[i] != '\n'; ++i) {
                if (code[i] == '\\') ++i;
                literal.text += code[i];
            }
            found.push_back(std::move(literal));
        }
    }
    return found;
}

// Whether the statement around `at` speaks of a symbol.
bool inSymbolStatement(const std::string& text, size_t at) {
    size_t begin = 0;
    for (const std::string_view mark : {";", "{\n", "}\n"})
        if (const size_t found = text.rfind(mark, at); found != std::string::npos) begin = std::max(begin, found + 1);
    const size_t end = std::min(text.find(';', at), text.size());
    const std::string_view statement = std::string_view(text).substr(begin, end - begin);
    for (const std::string_view word : {"ymbol", "ystemImage", "WingContent::icon", "WingContent::ring", "IconButton",
                                        "EmptyStateView", "CircleButton", "TransportButton"})
        if (statement.find(word) != std::string_view::npos) return true;
    return false;
}

bool handedElsewhere(const std::string& text, size_t quote) {
    for (const std::string_view call : {"QStringLiteral(", "QLatin1String(", "find(", "custom("})
        if (quote >= call.size() && std::string_view(text).substr(quote - call.size(), call.size()) == call)
            return true;
    return false;
}

// name → where it was found, for the names the sources pass as symbols.
void collectFromSources(std::map<std::string, std::string>& names) {
    for (const char* layer : {"App", "Features", "Island", "UI", "Services", "Settings"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / layer)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            if (path.filename() == "SymbolTable.cpp") continue;  // the table itself
            std::string code = readFile(path);
            for (const Literal& literal : literals(code))
                if (isSymbolName(literal.text) && !handedElsewhere(code, literal.at) &&
                    inSymbolStatement(code, literal.at))
                    names.emplace(literal.text, fs::relative(path, kSource).string());
        }
    }
}

// name → where, for the code's symbol tables that keep their names apart.
void collectFromTables(std::map<std::string, std::string>& names) {
    for (SettingsPage page : SettingsPageSupport::allPages())
        names.emplace(SettingsPageSupport::symbol(page),
                      "settings page " + std::string(SettingsPageSupport::toString(page)));
    for (OnboardingPermission permission : kAllOnboardingPermissions)
        names.emplace(OnboardingInfo::of(permission).symbol, "first-run page " + std::string(toString(permission)));
    for (APIScope scope : kAPIScopeNames.allCases())
        names.emplace(APIScopeSupport::describe(scope).first,
                      "API scope " + std::string(kAPIScopeNames.toString(scope)));
    for (int64_t code = 0; code < 100; ++code)
        for (bool day : {true, false})
            names.emplace(WeatherSupport::describe(code, day).symbol, "weather code " + std::to_string(code));
    for (int64_t percent = 0; percent <= 100; ++percent)
        for (bool onAC : {false, true})
            names.emplace(HomeSupport::batteryLabel({percent, onAC, onAC}).symbol,
                          "battery at " + std::to_string(percent) + "%");
    for (AccessoryKind kind :
         {AccessoryKind::headphones, AccessoryKind::speaker, AccessoryKind::keyboard, AccessoryKind::mouse,
          AccessoryKind::trackpad, AccessoryKind::gamepad, AccessoryKind::other})
        for (const char* name : {"AirPods Pro", "AirPods Max", "AirPods", "Buds", "Device"})
            names.emplace(AccessorySupport::symbol({name, std::nullopt, kind, true, {}}),
                          std::string("accessory ") + name);
    for (const IslandProfile& profile : ProfileSupport::builtInProfiles())
        names.emplace(profile.symbol, "built-in profile " + profile.id);
}

}  // namespace

TEST(SymbolNames, everyNameTheAPIDocumentListsOrUsesDraws) {
    const std::string document = readFile(kSource / "docs" / "API.md");
    ASSERT_FALSE(document.empty());

    // The list under "## Symbols" is the table, name for name.
    const size_t section = document.find("\n## Symbols\n");
    ASSERT_NE(section, std::string::npos) << "docs/API.md lists no symbols";
    const size_t listStart = document.find("```\n", section);
    const size_t listEnd = document.find("```", listStart + 4);
    ASSERT_NE(listEnd, std::string::npos);
    std::vector<std::string> listed;
    std::istringstream list(document.substr(listStart + 4, listEnd - listStart - 4));
    for (std::string name; list >> name;) listed.push_back(name);
    EXPECT_EQ(listed, SymbolTable::names()) << "the list in docs/API.md and the symbol table differ";

    // Every icon its examples post draws a real icon.
    const std::regex icon(R"re("icon"\s*:\s*"([^"]+)")re");
    int examples = 0;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), icon); it != std::sregex_iterator(); ++it) {
        ++examples;
        EXPECT_TRUE(SymbolTable::contains((*it)[1].str())) << "docs/API.md posts " << (*it)[1];
    }
    EXPECT_GT(examples, 0);

    // What it says a name draws, it draws: "`hammer.fill` draws `hammer`".
    const std::regex draws(R"(`([a-z0-9.]+)` draws `([a-z0-9.]+)`)");
    int rules = 0;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), draws); it != std::sregex_iterator(); ++it) {
        ++rules;
        EXPECT_EQ(SymbolTable::nearest((*it)[1].str()).value_or("(the fallback)"), (*it)[2].str());
    }
    EXPECT_GT(rules, 0);
}

TEST(SymbolNames, everyNameTheSourcesAndTheCodesTablesUseDraws) {
    std::map<std::string, std::string> names;
    collectFromSources(names);
    const size_t fromSources = names.size();
    collectFromTables(names);
    // The scan reads the sources at all: it finds the island's own buttons.
    EXPECT_GT(fromSources, 50u);
    for (const char* known : {"pin.fill", "gearshape", "bell.fill", "checkmark.circle.fill"})
        EXPECT_TRUE(names.count(known)) << known << " was not found in the sources";
    for (const auto& [name, where] : names)
        EXPECT_TRUE(SymbolTable::contains(name)) << where << ": " << name << " draws the placeholder";
}

#include "IslandCore/Notes/InlineMarkdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A compact form of the spans: styled runs in brackets, e.g. "[s:Buy] milk".
// e emphasis, s strong, x strikethrough, c code, l<target> link.
std::string describe(const std::vector<MarkdownSpan>& spans) {
    std::string out;
    for (const MarkdownSpan& span : spans) {
        std::string marks;
        if (span.emphasis) marks += 'e';
        if (span.strong) marks += 's';
        if (span.strikethrough) marks += 'x';
        if (span.code) marks += 'c';
        if (!span.link.empty()) marks += "l<" + span.link + ">";
        out += marks.empty() ? span.text : "[" + marks + ":" + span.text + "]";
    }
    return out;
}

TEST(InlineMarkdown, RendersInlineStylesAndKeepsEverythingElseAsTyped) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"**Buy** milk", "[s:Buy] milk"},
        {"*a* and _b_", "[e:a] and [e:b]"},
        {"***both***", "[es:both]"},
        {"**bold *inner* bold**", "[s:bold ][es:inner][s: bold]"},
        {"~~gone~~ ~also~", "[x:gone] [x:also]"},
        {"~~~three~~~", "~~~three~~~"},
        {"`a *b* c`", "[c:a *b* c]"},
        {"`` a`b ``", "[c:a`b]"},
        {"`open only", "`open only"},
        {"see [the *site*](https://example.com) now",
         "see [l<https://example.com>:the ][el<https://example.com>:site] now"},
        {"[title](<a b> \"t\")", "[l<a b>:title]"},
        {"<https://example.com/x>", "[l<https://example.com/x>:https://example.com/x]"},
        {"[not a link] (x)", "[not a link] (x)"},
        {"a < b > c", "a < b > c"},
        // Block markers, spacing and line breaks stay as typed.
        {"# Heading\n- item\n> quote\n  indented", "# Heading\n- item\n> quote\n  indented"},
        {"1. *one*\n\n2. two", "1. [e:one]\n\n2. two"},
        // Unmatched or non-flanking delimiters are literal.
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"snake_case_name", "snake_case_name"},
        {"**unclosed", "**unclosed"},
        {"\\*not em\\*", "*not em*"},
        {"a**b**c", "a[s:b]c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto spans = InlineMarkdown::parse(c.text);
        ASSERT_TRUE(spans.has_value());
        EXPECT_EQ(describe(*spans), c.shown);
    }
}

TEST(InlineMarkdown, InvalidUTF8FailsSoThePreviewShowsThePlainText) {
    EXPECT_FALSE(InlineMarkdown::parse("ok \xC3\x28 no").has_value());
    const auto empty = InlineMarkdown::parse("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

}  // namespace

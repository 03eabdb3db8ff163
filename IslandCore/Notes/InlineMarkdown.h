#pragma once

// Inline Markdown for the notes preview: emphasis, strong emphasis,
// strikethrough, code spans and links are recognised; everything else stays
// as typed, white space, line breaks and block markers ("# ", "- ", "> ")
// included.
//
//   auto spans = InlineMarkdown::parse("**Buy** milk");   // "Buy" strong, " milk" plain

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MarkdownSpan {
    std::string text;
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    bool code = false;
    // The link target, empty for text that is not a link.
    std::string link;

    friend bool operator==(const MarkdownSpan&, const MarkdownSpan&) = default;
};

namespace InlineMarkdown {

// The styled runs of `text` in order, neighbours with equal styles joined;
// none when the text is not valid UTF-8.
std::optional<std::vector<MarkdownSpan>> parse(std::string_view text);

}  // namespace InlineMarkdown

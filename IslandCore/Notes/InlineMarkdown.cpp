#include "IslandCore/Notes/InlineMarkdown.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <cstdint>

namespace {

enum class NodeKind { text, code, delimiter, styled, link };

struct Node {
    NodeKind kind = NodeKind::text;
    std::string text;  // text and code: the characters; link: the target
    char mark = 0;  // delimiter: '*', '_' or '~'; styled: the mark that made it
    int count = 0;  // delimiter: characters left; styled: 1 emphasis, 2 strong
    int original = 0;  // delimiter: length of the run as typed
    bool canOpen = false;
    bool canClose = false;
    std::vector<Node> children;
};

Node makeNode(NodeKind kind, std::string text = {}) {
    Node node;
    node.kind = kind;
    node.text = std::move(text);
    return node;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isPunctuation(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

void appendText(std::vector<Node>& nodes, std::string_view text) {
    if (text.empty()) return;
    if (!nodes.empty() && nodes.back().kind == NodeKind::text)
        nodes.back().text += text;
    else
        nodes.push_back(makeNode(NodeKind::text, std::string(text)));
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<Node> parse(size_t begin, size_t end) {
        std::vector<Node> nodes;
        size_t at = begin;
        while (at < end) {
            const char c = text_[at];
            if (c == '\\' && at + 1 < end && isPunctuation(text_[at + 1])) {
                appendText(nodes, text_.substr(at + 1, 1));
                at += 2;
            } else if (c == '`') {
                at = codeSpan(nodes, at, end);
            } else if (c == '[') {
                at = link(nodes, at, end);
            } else if (c == '<') {
                at = autolink(nodes, at, end);
            } else if (c == '*' || c == '_' || c == '~') {
                at = delimiterRun(nodes, at, begin, end);
            } else {
                size_t next = at + 1;
                while (next < end && !isSpecial(text_[next])) ++next;
                appendText(nodes, text_.substr(at, next - at));
                at = next;
            }
        }
        resolveEmphasis(nodes);
        return nodes;
    }

private:
    static bool isSpecial(char c) {
        return c == '\\' || c == '`' || c == '[' || c == '<' || c == '*' || c == '_' || c == '~';
    }

    size_t runLength(size_t at, size_t end, char c) const {
        size_t n = 0;
        while (at + n < end && text_[at + n] == c) ++n;
        return n;
    }

    // A run of n backticks up to the next run of exactly n; a run without
    // its closing run is literal.
    size_t codeSpan(std::vector<Node>& nodes, size_t at, size_t end) {
        const size_t n = runLength(at, end, '`');
        for (size_t search = at + n; search < end;) {
            if (text_[search] != '`') {
                ++search;
                continue;
            }
            const size_t m = runLength(search, end, '`');
            if (m == n) {
                std::string content(text_.substr(at + n, search - at - n));
                const bool allSpaces = content.find_first_not_of(' ') == std::string::npos;
                if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' && !allSpaces)
                    content = content.substr(1, content.size() - 2);
                nodes.push_back(makeNode(NodeKind::code, std::move(content)));
                return search + m;
            }
            search += m;
        }
        appendText(nodes, text_.substr(at, n));
        return at + n;
    }

    // "[text](target)" or "[text](<target>)", with an optional quoted title
    // after the target; anything else leaves the bracket literal.
    size_t link(std::vector<Node>& nodes, size_t at, size_t end) {
        int depth = 0;
        size_t close = std::string_view::npos;
        for (size_t i = at; i < end; ++i) {
            const char c = text_[i];
            if (c == '\\' && i + 1 < end) {
                ++i;
            } else if (c == '`') {
                const size_t n = runLength(i, end, '`');
                i += n - 1;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string_view::npos || close + 1 >= end || text_[close + 1] != '(') {
            appendText(nodes, "[");
            return at + 1;
        }
        size_t i = close + 2;
        while (i < end && (text_[i] == ' ' || text_[i] == '\t')) ++i;
        std::string target;
        if (i < end && text_[i] == '<') {
            const size_t stop = text_.find('>', i + 1);
            if (stop == std::string_view::npos || stop >= end ||
                text_.substr(i + 1, stop - i - 1).find_first_of("<\n") != std::string_view::npos) {
                appendText(nodes, "[");
                return at + 1;
            }
            target = text_.substr(i + 1, stop - i - 1);
            i = stop + 1;
        } else {
            int parens = 0;
            const size_t start = i;
            for (; i < end && !isSpace(text_[i]); ++i) {
                if (text_[i] == '\\' && i + 1 < end) {
                    ++i;
                } else if (text_[i] == '(') {
                    ++parens;
                } else if (text_[i] == ')') {
                    if (parens == 0) break;
                    --parens;
                }
            }
            target = text_.substr(start, i - start);
        }
        while (i < end && isSpace(text_[i])) ++i;
        if (i < end && (text_[i] == '"' || text_[i] == '\'')) {
            const size_t stop = text_.find(text_[i], i + 1);
            if (stop == std::string_view::npos || stop >= end) {
                appendText(nodes, "[");
                return at + 1;
            }
            i = stop + 1;
            while (i < end && isSpace(text_[i])) ++i;
        }
        if (i >= end || text_[i] != ')') {
            appendText(nodes, "[");
            return at + 1;
        }
        Node node = makeNode(NodeKind::link, std::move(target));
        node.children = parse(at + 1, close);
        nodes.push_back(std::move(node));
        return i + 1;
    }

    // "<scheme:rest>" with no space or angle bracket inside.
    size_t autolink(std::vector<Node>& nodes, size_t at, size_t end) {
        size_t i = at + 1;
        const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        size_t scheme = 0;
        if (i < end && isAlpha(text_[i]))
            while (i + scheme < end &&
                   (isAlpha(text_[i + scheme]) || isDigit(text_[i + scheme]) || text_[i + scheme] == '+' ||
                    text_[i + scheme] == '.' || text_[i + scheme] == '-'))
                ++scheme;
        if (scheme >= 2 && scheme <= 32 && i + scheme < end && text_[i + scheme] == ':') {
            size_t stop = i + scheme + 1;
            while (stop < end && text_[stop] != '>' && text_[stop] != '<' && !isSpace(text_[stop]) &&
                   static_cast<unsigned char>(text_[stop]) >= 0x20)
                ++stop;
            if (stop < end && text_[stop] == '>') {
                Node node = makeNode(NodeKind::link, std::string(text_.substr(i, stop - i)));
                node.children.push_back(makeNode(NodeKind::text, node.text));
                nodes.push_back(std::move(node));
                return stop + 1;
            }
        }
        appendText(nodes, "<");
        return at + 1;
    }

    size_t delimiterRun(std::vector<Node>& nodes, size_t at, size_t begin, size_t end) {
        const char c = text_[at];
        const size_t n = runLength(at, end, c);
        const char before = at > begin ? text_[at - 1] : ' ';
        const char after = at + n < end ? text_[at + n] : ' ';
        const bool leftFlanking =
            !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
        const bool rightFlanking =
            !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
        if (c == '~' && n > 2) {
            appendText(nodes, text_.substr(at, n));
            return at + n;
        }
        Node node = makeNode(NodeKind::delimiter);
        node.mark = c;
        node.count = node.original = static_cast<int>(n);
        if (c == '_') {
            node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            node.canOpen = leftFlanking;
            node.canClose = rightFlanking;
        }
        nodes.push_back(std::move(node));
        return at + n;
    }

    static bool matches(const Node& opener, const Node& closer) {
        if (opener.kind != NodeKind::delimiter || opener.mark != closer.mark || !opener.canOpen) return false;
        if (closer.mark == '~') return opener.count == closer.count;
        // A run that can both open and close pairs only with a run whose
        // length keeps the sum off a multiple of three.
        if ((opener.canClose || closer.canOpen) && (opener.original + closer.original) % 3 == 0 &&
            !(opener.original % 3 == 0 && closer.original % 3 == 0))
            return false;
        return true;
    }

    static void resolveEmphasis(std::vector<Node>& nodes) {
        for (size_t closer = 0; closer < nodes.size();) {
            Node& candidate = nodes[closer];
            if (candidate.kind != NodeKind::delimiter || !candidate.canClose || candidate.count == 0) {
                ++closer;
                continue;
            }
            size_t opener = closer;
            bool found = false;
            while (opener-- > 0) {
                if (nodes[opener].kind == NodeKind::delimiter && nodes[opener].count > 0 &&
                    matches(nodes[opener], nodes[closer])) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                ++closer;
                continue;
            }
            const int use = nodes[closer].mark == '~' ? nodes[closer].count
                                                      : (nodes[opener].count >= 2 && nodes[closer].count >= 2 ? 2 : 1);
            Node styled = makeNode(NodeKind::styled);
            styled.mark = nodes[closer].mark;
            styled.count = use;
            for (size_t i = opener + 1; i < closer; ++i) {
                Node inner = std::move(nodes[i]);
                if (inner.kind == NodeKind::delimiter)
                    inner = makeNode(NodeKind::text, std::string(inner.count, inner.mark));
                styled.children.push_back(std::move(inner));
            }
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(opener) + 1,
                        nodes.begin() + static_cast<std::ptrdiff_t>(closer));
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(opener) + 1, std::move(styled));
            closer = opener + 2;
            nodes[opener].count -= use;
            nodes[closer].count -= use;
            if (nodes[opener].count == 0) {
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(opener));
                --closer;
            }
            if (nodes[closer].count == 0) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(closer));
        }
    }

    std::string_view text_;
};

void flatten(const std::vector<Node>& nodes, const MarkdownSpan& style, std::vector<MarkdownSpan>& out) {
    const auto emit = [&out](MarkdownSpan span) {
        if (span.text.empty()) return;
        if (!out.empty()) {
            MarkdownSpan& last = out.back();
            if (last.emphasis == span.emphasis && last.strong == span.strong &&
                last.strikethrough == span.strikethrough && last.code == span.code && last.link == span.link) {
                last.text += span.text;
                return;
            }
        }
        out.push_back(std::move(span));
    };
    for (const Node& node : nodes) {
        MarkdownSpan span = style;
        switch (node.kind) {
        case NodeKind::text:
            span.text = node.text;
            emit(std::move(span));
            break;
        case NodeKind::delimiter:
            span.text = std::string(static_cast<size_t>(node.count), node.mark);
            emit(std::move(span));
            break;
        case NodeKind::code:
            span.text = node.text;
            span.code = true;
            emit(std::move(span));
            break;
        case NodeKind::styled:
            if (node.mark == '~')
                span.strikethrough = true;
            else if (node.count == 2)
                span.strong = true;
            else
                span.emphasis = true;
            flatten(node.children, span, out);
            break;
        case NodeKind::link:
            span.link = node.text;
            flatten(node.children, span, out);
            break;
        }
    }
}

}  // namespace

namespace InlineMarkdown {

std::optional<std::vector<MarkdownSpan>> parse(std::string_view text) {
    if (!UnicodeText::isValidUTF8(text)) return std::nullopt;
    Parser parser(text);
    const std::vector<Node> nodes = parser.parse(0, text.size());
    std::vector<MarkdownSpan> spans;
    flatten(nodes, MarkdownSpan{}, spans);
    return spans;
}

}  // namespace InlineMarkdown

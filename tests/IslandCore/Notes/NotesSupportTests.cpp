#include "IslandCore/Notes/NotesSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // one character
const std::string kEllipsis = "\xE2\x80\xA6";

struct TitleCase {
    std::string text;
    std::string title;
    std::string fileName;
};

TEST(NotesSupport, TitleAndExportFileName) {
    const TitleCase cases[] = {
        {"", "Untitled", "Untitled.md"},
        {"\n \n\t\n", "Untitled", "Untitled.md"},
        {"## Groceries\nmilk", "Groceries", "Groceries.md"},
        {"  \n\n  - * Todo  \n", "Todo", "Todo.md"},
        // A line of markers only gives no title even when later lines hold text.
        {"#-* #\nSecond line", "Untitled", "Untitled.md"},
        {"1. First step", "1. First step", "1. First step.md"},
        {"a/b:c", "a/b:c", "a-b-c.md"},
        {"\\?%*|\"<>x", "\\?%*|\"<>x", "--------x.md"},
        // Every kind of line break ends the first line.
        {"one\rtwo", "one", "one.md"},
        {"\r\nthree\r\nfour", "three", "three.md"},
        {"\v\fx\xC2\x85y", "x", "x.md"},
        {"p\xE2\x80\xA8q", "p", "p.md"},
        {"\xE2\x80\xA9\xE3\x80\x80 r", "r", "r.md"},  // an ideographic space is trimmed
        {std::string(24, 'a'), std::string(24, 'a'), std::string(24, 'a') + ".md"},
        {std::string(25, 'a'), std::string(23, 'a') + kEllipsis, std::string(23, 'a') + ".md"},
        // A title cut just after a blank: the name ends at the word before it.
        {"First line of the walk home", std::string("First line of the walk ") + kEllipsis,
         "First line of the walk.md"},
        {repeated(kFamily, 24), repeated(kFamily, 24), repeated(kFamily, 24) + ".md"},
        {repeated(kFamily, 25), repeated(kFamily, 23) + kEllipsis, repeated(kFamily, 23) + ".md"},
        {kEllipsis, kEllipsis, "Note.md"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NotesSupport::title(c.text), c.title);
        EXPECT_EQ(NotesSupport::exportFileName(c.text), c.fileName);
    }
}

// An editor's UTF-16 positions in a UTF-8 text, walked to from anywhere in it:
// forwards, backwards, past the end, and into the middle of a character of
// two UTF-16 units (which lands after it).
TEST(NotesSupport, EditorPositionsMapToTheSameBytesWhereverTheWalkStarts) {
    const std::string text =
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
        "b";  // a é € 😀 b
    using Point = NotesSupport::TextPoint;
    const Point places[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
    EXPECT_EQ(NotesSupport::utf16Length(text), 6u);
    for (const Point& from : places) {
        for (const Point& to : places) {
            SCOPED_TRACE(std::to_string(from.units) + " to " + std::to_string(to.units));
            EXPECT_EQ(NotesSupport::pointAtUnits(text, from, to.units), to);
        }
        EXPECT_EQ(NotesSupport::pointAtUnits(text, from, 4), (Point{10, 5})) << "inside the emoji";
        EXPECT_EQ(NotesSupport::pointAtUnits(text, from, 99), (Point{11, 6})) << "past the end";
    }
}

}  // namespace

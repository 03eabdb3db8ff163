#pragma once

// Splits a byte stream into lines at line feeds, delivering at most
// maxLineBytes bytes per line (newline excluded). Longer lines are dropped
// whole, however many chunks they span, and counted once. Empty lines are
// not delivered; a carriage return before the line feed stays in the line;
// an unfinished last line waits for more bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineBuffer {
public:
    explicit LineBuffer(int64_t maxLineBytes) : maxLineBytes_(maxLineBytes < 0 ? 0 : maxLineBytes) {}

    // The complete lines that `chunk` finishes, in order.
    std::vector<std::string> append(std::string_view chunk);

    int64_t maxLineBytes() const { return maxLineBytes_; }
    int64_t droppedLines() const { return droppedLines_; }

private:
    int64_t maxLineBytes_;
    int64_t droppedLines_ = 0;
    std::string pending_;
    bool discarding_ = false;
};

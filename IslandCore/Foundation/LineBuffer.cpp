#include "IslandCore/Foundation/LineBuffer.h"

std::vector<std::string> LineBuffer::append(std::string_view chunk) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n', start)) {
        std::string_view segment = chunk.substr(start, lf - start);
        start = lf + 1;
        if (discarding_) {
            discarding_ = false;  // the end of a line already counted
        } else if (static_cast<int64_t>(pending_.size() + segment.size()) > maxLineBytes_) {
            ++droppedLines_;
        } else {
            pending_.append(segment);
            if (!pending_.empty()) lines.push_back(std::move(pending_));
        }
        pending_.clear();
    }
    std::string_view rest = chunk.substr(start);
    if (discarding_ || rest.empty()) return lines;
    if (static_cast<int64_t>(pending_.size() + rest.size()) > maxLineBytes_) {
        pending_.clear();
        pending_.shrink_to_fit();
        discarding_ = true;
        ++droppedLines_;
    } else {
        pending_.append(rest);
    }
    return lines;
}

#pragma once

// The helper programs' commands: each line their test writes to standard
// input, handed to `line` (when given) on the Qt event loop, without the line
// break. Once standard input ends it is watched no more and `ended` (when
// given) is called: the helpers quit when their test closes their input.

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

inline void onStdinLines(QObject& owner, std::function<void(const std::string&)> line,
                         std::function<void()> ended = {}) {
    auto* input = new QSocketNotifier(0, QSocketNotifier::Read, &owner);
    auto buffer = std::make_shared<std::string>();
    QObject::connect(input, &QSocketNotifier::activated, &owner,
                     [input, buffer, line = std::move(line), ended = std::move(ended)] {
                         char chunk[256];
                         const ssize_t n = ::read(0, chunk, sizeof chunk);
                         if (n <= 0) {
                             input->setEnabled(false);
                             if (ended) ended();
                             return;
                         }
                         buffer->append(chunk, size_t(n));
                         for (auto end = buffer->find('\n'); end != std::string::npos; end = buffer->find('\n')) {
                             const std::string text = buffer->substr(0, end);
                             buffer->erase(0, end + 1);
                             if (line) line(text);
                         }
                     });
}

#pragma once

// The helper programs' commands: each line their test writes to standard
// input, handed to `line` on the Qt event loop, without the line break.
// Standard input is watched no more once it ends.

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

inline void onStdinLines(QObject& owner, std::function<void(const std::string&)> line) {
    auto* input = new QSocketNotifier(0, QSocketNotifier::Read, &owner);
    auto buffer = std::make_shared<std::string>();
    QObject::connect(input, &QSocketNotifier::activated, &owner, [input, buffer, line = std::move(line)] {
        char chunk[256];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        buffer->append(chunk, size_t(n));
        for (auto end = buffer->find('\n'); end != std::string::npos; end = buffer->find('\n')) {
            const std::string text = buffer->substr(0, end);
            buffer->erase(0, end + 1);
            line(text);
        }
    });
}

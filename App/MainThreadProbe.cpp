#include "App/MainThreadProbe.h"

#include <charconv>
#include <cstdlib>

namespace {

void append(std::string& line, double value, int decimals) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    line.append(buffer, end);
}

}  // namespace

MainThreadProbe::MainThreadProbe() {
    const char* path = std::getenv(kFileVariable);
    if (!path || !*path) return;
    file_ = std::fopen(path, "a");
    if (!file_) return;
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    due_ = Clock::now() + kInterval;
    flushed_ = Clock::now();
    timer_.start(kInterval);
}

MainThreadProbe::~MainThreadProbe() {
    if (!file_) return;
    std::fwrite(pending_.data(), 1, pending_.size(), file_);
    std::fclose(file_);
}

void MainThreadProbe::tick() {
    const auto now = Clock::now();
    append(pending_, std::chrono::duration<double>(now.time_since_epoch()).count(), 6);
    pending_ += ' ';
    append(pending_, std::chrono::duration<double, std::milli>(now - due_).count(), 3);
    pending_ += '\n';
    if (now - flushed_ >= std::chrono::seconds(1)) {
        std::fwrite(pending_.data(), 1, pending_.size(), file_);
        std::fflush(file_);
        pending_.clear();
        flushed_ = now;
    }
    // Measured from this firing, so that one late firing counts once.
    due_ = now + kInterval;
    timer_.start(kInterval);
}

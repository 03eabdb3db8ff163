#include "nowplaying-adapter/adapter/LineWriter.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

LineWriter::LineWriter(Sink sink, std::size_t maxLineBytes) : sink_(std::move(sink)), maxLineBytes_(maxLineBytes) {}

LineWriter::Sink LineWriter::descriptorSink(int fd) {
    return [fd](std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
}

bool LineWriter::emit(std::string_view body) {
    std::string line;
    line.reserve(body.size() + 1);
    line.append(body);
    line.push_back('\n');
    return sink_(line);
}

void LineWriter::writeLine(const JsonLine& line) {
    auto body = line.serialised();
    std::lock_guard lock(outputLock_);
    emit(body ? std::string_view(*body) : JsonLine::kEncodeFailed);
}

void LineWriter::writeState(const StateLine& state) {
    std::lock_guard lock(outputLock_);
    using Keys = StateLine::ArtworkKeys;
    const auto& artwork = state.artwork();
    const bool sendsBytes = artwork && artwork->identity != lastArtworkHash_;
    auto body = state.line(sendsBytes ? Keys::withBytes : Keys::identity).serialised();
    bool sentBytes = sendsBytes;
    if (body && artwork && body->size() + 1 > maxLineBytes_) {
        body = state.line(Keys::none).serialised();
        sentBytes = false;
    }
    if (!body) {
        emit(JsonLine::kEncodeFailed);
        return;
    }
    if (emit(*body) && sentBytes) lastArtworkHash_ = artwork->identity;
}

void LineWriter::exitProcess(int status) {
    outputLock_.lock();  // held until the process is gone
    std::fflush(stdout);
    ::_exit(status);
}

std::optional<std::string> LineWriter::lastArtworkHash() {
    std::lock_guard lock(outputLock_);
    return lastArtworkHash_;
}

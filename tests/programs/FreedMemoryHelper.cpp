// Frees memory in bulk as Korvid does once it wrote the images it held in
// memory, and tells its resident memory before and after, with or without
// FreedMemoryReturn:
//
//   korvid-freed-memory-helper [--return INTERVAL] [--wait SECONDS]
//
// A worker thread decodes 13 images of 20 MB (and smaller pieces beside
// them) and hands them to the main thread, which keeps three images and some
// pieces, as the image cache does, and frees the rest. An image decoded and
// dropped before them has raised glibc's mmap threshold, so the images come
// from the worker's arena, as they do in Korvid.
//
// With --return, FreedMemoryReturn runs every INTERVAL seconds from the start;
// after the free the program waits until it logs a trim, at most --wait
// seconds (default 60), and prints its resident memory then. Without it, the
// figure is printed after --wait seconds (default 0).
//
// It prints one "name value" line each, in bytes and seconds:
//   baseline      resident memory at the start
//   held          what the main thread keeps
//   after-free    resident memory right after the free
//   settled       resident memory at the end of the wait
//   waited        how long that wait took
// and FreedMemoryReturn's log lines as "log MESSAGE".
//
// It is built without the sanitizers, from FreedMemoryReturn's own sources:
// its figures are those of glibc's allocator.

#include "Platform/Linux/FreedMemoryReturn.h"
#include "Platform/Log.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::size_t kImageBytes = 20 * kMB;
constexpr int kImages = 13;
// Smaller pieces decoded beside each image (thumbnails, rows, names).
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kPiecesPerImage = 8;
// Images the main thread keeps (the image cache), among the later ones, so
// that freed images lie below them in the arena.
constexpr int kKeptImages[] = {4, 8, 12};

using Block = std::unique_ptr<char[]>;

Block decoded(std::size_t bytes) {
    Block block(new char[bytes]);
    std::memset(block.get(), 0x5a, bytes);
    return block;
}

// Prints the log's lines, and tells when one came.
class PrintedLog : public LogSink {
public:
    void write(const LogRecord& record) override {
        std::printf("log %s\n", record.message.c_str());
        {
            const std::lock_guard lock(mutex_);
            logged_ = true;
        }
        written_.notify_all();
    }
    // Whether a line came within `limit`.
    bool waitForLine(std::chrono::duration<double> limit) {
        std::unique_lock lock(mutex_);
        return written_.wait_for(lock, limit, [this] { return logged_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable written_;
    bool logged_ = false;
};

void print(const char* name, std::size_t bytes) { std::printf("%s %zu\n", name, bytes); }

}  // namespace

int main(int argc, char** argv) {
    std::optional<double> interval;
    std::optional<double> wait;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--return") == 0)
            interval = std::strtod(argv[i + 1], nullptr);
        else if (std::strcmp(argv[i], "--wait") == 0)
            wait = std::strtod(argv[i + 1], nullptr);
        else {
            std::fprintf(stderr, "usage: korvid-freed-memory-helper [--return INTERVAL] [--wait SECONDS]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto log = std::make_shared<PrintedLog>();
    Log::setSink(log);
    std::unique_ptr<FreedMemoryReturn> freedMemory;
    if (interval) freedMemory = std::make_unique<FreedMemoryReturn>(*interval);
    print("baseline", FreedMemoryReturn::residentBytes());

    std::vector<Block> images;
    std::vector<Block> pieces;
    std::thread decoder([&] {
        // An image decoded and dropped earlier: its block came from mmap, and
        // freeing it raised the threshold above the images' size.
        decoded(kImageBytes).reset();
        for (int i = 0; i < kImages; ++i) {
            images.push_back(decoded(kImageBytes));
            for (int p = 0; p < kPiecesPerImage; ++p) pieces.push_back(decoded(kPieceBytes));
        }
    });
    decoder.join();

    std::size_t held = 0;
    std::vector<Block> kept;
    for (const int index : kKeptImages) {
        kept.push_back(std::move(images[static_cast<std::size_t>(index)]));
        kept.push_back(std::move(pieces[static_cast<std::size_t>(index * kPiecesPerImage)]));
        held += kImageBytes + kPieceBytes;
    }
    images.clear();
    pieces.clear();
    print("held", held);
    print("after-free", FreedMemoryReturn::residentBytes());

    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(wait.value_or(interval ? 60 : 0));
    if (interval)
        log->waitForLine(limit);
    else
        std::this_thread::sleep_for(limit);
    print("settled", FreedMemoryReturn::residentBytes());
    std::printf("waited %.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    freedMemory.reset();
    return 0;
}

#pragma once

// Gives memory that Korvid freed in bulk back to the system.
//
// glibc's allocator keeps what is freed in its arenas: a chunk freed in the
// middle of the main heap, or anywhere in a thread's arena, stays resident
// until its bytes are used again, and once a large block served by mmap was
// freed, the allocator's dynamic threshold serves later blocks of that size
// from the heaps as well. After a bulk free (images written out of memory, a
// long clipboard history cleared or shortened, a big copy let go) the process
// so keeps hundreds of MB it does not use. malloc_trim(0) hands the free pages
// of every arena back; the chunks stay in the arenas, without pages.
//
// A thread of its own wakes every `interval` seconds, reads how many bytes
// lie free in the arenas (mallinfo2's fordblks) and trims when they grew by
// `threshold` (Rule); memory taken and freed again between two readings is
// not seen. The trim runs on that thread only. It holds each arena's lock
// while it walks that arena, so a thread allocating from the same arena
// meanwhile waits for it: the thread keeps the normal priority rather than a
// lower one, which would let it be held off the processor with a lock taken.
//
// Logged: one info line for a trim that gave back at least `threshold` of
// resident memory; a thread that cannot start (error), after which nothing is
// trimmed. Nothing throws.
//
// Under AddressSanitizer the allocator is the sanitizer's: glibc's arenas
// stay nearly empty and nothing is trimmed.
//
// Destruction wakes the thread and joins it at once (a trim under way ends
// first).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

class FreedMemoryReturn {
public:
    // Seconds between two readings in Korvid.
    static constexpr double kInterval = 20;
    // Bytes: growth of the free bytes in the arenas that calls for a trim.
    static constexpr std::size_t kThreshold = std::size_t(32) << 20;

    // What the thread reads and does; glibc() is the C library's allocator.
    // Both are called on the thread only.
    struct Allocator {
        std::function<std::size_t()> freeBytes;
        std::function<void()> trim;
    };
    static Allocator glibc();

    // When to trim, from readings of the bytes free in the arenas: once they
    // stand `threshold` above the lowest reading since the last trim (since
    // the start, counting from none). A trim leaves the chunks it emptied
    // counted as free, so the reading after it is the new lowest: what is
    // freed from then on counts, and memory used again and freed again
    // counts again.
    class Rule {
    public:
        explicit Rule(std::size_t threshold) : threshold_(threshold) {}
        // Takes a reading; true when a trim is due.
        bool due(std::size_t freeBytes);
        // Takes the reading made after a trim.
        void trimmed(std::size_t freeBytes);

    private:
        std::size_t threshold_;
        std::size_t lowest_ = 0;
    };

    // The process's resident memory in bytes (/proc/self/statm); 0 when it
    // cannot be read.
    static std::size_t residentBytes();

    explicit FreedMemoryReturn(double interval = kInterval, std::size_t threshold = kThreshold,
                               Allocator allocator = glibc());
    ~FreedMemoryReturn();
    FreedMemoryReturn(const FreedMemoryReturn&) = delete;
    FreedMemoryReturn& operator=(const FreedMemoryReturn&) = delete;

private:
    void run();

    std::chrono::nanoseconds interval_;
    std::size_t threshold_;
    Allocator allocator_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
    // Last, so that everything it uses exists before it starts.
    std::thread thread_;
};

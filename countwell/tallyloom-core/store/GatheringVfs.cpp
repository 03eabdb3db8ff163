#include "countwell/tallyloom-core/store/GatheringVfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace tallyloom::GatheringVfs {

namespace {

constexpr const char* kName = "tallyloom-gathering";
// A log frame starts with a header of this size; bytes 4 to 7 hold the
// database size in pages on the last frame of a commit, zero on the others.
constexpr int kFrameHeaderSize = 24;

// What the layer keeps for one open log or database file.
struct Gather {
    std::mutex lock;
    bool log = false;  // a "-wal" file, else the main database file
    bool checkpointing = false;  // database: between the start and the end of a checkpoint's copy
    std::string database;  // the database's name (of the log's database, for a log)
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    sqlite3_int64 start = 0;  // file offset of buffer[0]
    sqlite3_int64 end = 0;  // log: end of the data written so far in this pass over the file
    bool commitPending = false;  // log: a commit frame's header is gathered, its page comes next
    int deferredError = SQLITE_OK;  // a failed write that no call could report yet
    // Write-back: a descriptor of our own on the file, and the bytes written
    // (and the span they lie in) since the disk was last asked to start on them.
    int hintFd = -1;
    size_t unsentBytes = 0;
    sqlite3_int64 unsentStart = 0;
    sqlite3_int64 unsentEnd = 0;

    ~Gather() {
        if (hintFd >= 0) ::close(hintFd);
    }
};

// Our file object: SQLite allocates it with room for the default VFS's file
// object right after it.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    Gather* gather;  // null for files other than logs and main databases
};

constexpr size_t kRealOffset = (sizeof(File) + 15) / 16 * 16;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
std::atomic<uint64_t> g_logWrites{0};

std::mutex g_registryLock;
std::vector<File*> g_files;  // open logs and databases, for the barrier of their database

File* self(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
const sqlite3_io_methods& real(File* f) { return *f->real->pMethods; }

// Asks the kernel to start writing to disk what was written to the file,
// every kWriteBackStep bytes, without waiting for it. The syncs SQLite makes at
// its checkpoints then find the data mostly on disk instead of writing it all
// while the writer waits; what the syncs promise is unchanged.
void noteWritten(Gather& g, sqlite3_int64 offset, size_t amount) {
    if (g.hintFd < 0) return;
    const sqlite3_int64 end = offset + sqlite3_int64(amount);
    if (g.unsentBytes == 0) {
        g.unsentStart = offset;
        g.unsentEnd = end;
    } else {
        g.unsentStart = std::min(g.unsentStart, offset);
        g.unsentEnd = std::max(g.unsentEnd, end);
    }
    g.unsentBytes += amount;
    if (g.unsentBytes >= size_t(kWriteBackStep)) {
        // The whole span: pages already clean or on their way cost nothing.
        ::sync_file_range(g.hintFd, g.unsentStart, g.unsentEnd - g.unsentStart, SYNC_FILE_RANGE_WRITE);
        g.unsentBytes = 0;
    }
}

int writeThrough(File* f, const void* data, size_t amount, sqlite3_int64 offset) {
    if (f->gather->log) g_logWrites.fetch_add(1, std::memory_order_relaxed);
    const int rc = real(f).xWrite(f->real, data, int(amount), offset);
    if (rc == SQLITE_OK) noteWritten(*f->gather, offset, amount);
    return rc;
}

// Writes what is gathered. A failure is returned to SQLite, which fails the
// transaction (or checkpoint) the bytes belong to, so they are dropped.
int flushLocked(File* f) {
    Gather& g = *f->gather;
    if (g.used == 0) return SQLITE_OK;
    const int rc = writeThrough(f, g.buffer.get(), g.used, g.start);
    g.used = 0;
    g.commitPending = false;
    return rc;
}

// The same where no failure can be returned: the bytes stay gathered and the
// next call on the file reports the failure.
void flushOrDefer(File* f) {
    Gather& g = *f->gather;
    if (g.used == 0 || g.deferredError != SQLITE_OK) return;
    const int rc = writeThrough(f, g.buffer.get(), g.used, g.start);
    if (rc == SQLITE_OK) {
        g.used = 0;
        g.commitPending = false;
    } else {
        g.deferredError = rc;
    }
}

// A failure kept by flushOrDefer, reported now; its bytes are dropped with it.
int takeDeferredError(Gather& g) {
    const int rc = g.deferredError;
    if (rc != SQLITE_OK) {
        g.deferredError = SQLITE_OK;
        g.used = 0;
        g.commitPending = false;
    }
    return rc;
}

// Before any other use of the file: what is gathered goes first, and an
// error that could not be reported when it happened is reported now.
int settle(File* f) {
    if (!f->gather) return SQLITE_OK;
    Gather& g = *f->gather;
    std::lock_guard guard(g.lock);
    if (int rc = takeDeferredError(g); rc != SQLITE_OK) return rc;
    return flushLocked(f);
}

// Adds the bytes to what is gathered when they continue it, else writes
// what is gathered and starts again with them.
int gatherLocked(File* f, const void* data, int amount, sqlite3_int64 offset) {
    Gather& g = *f->gather;
    const bool contiguous = g.used > 0 && offset == g.start + sqlite3_int64(g.used);
    if (!contiguous || g.used + size_t(amount) > kGatherLimit) {
        if (int rc = flushLocked(f); rc != SQLITE_OK) return rc;
        g.start = offset;
    }
    if (!g.buffer) g.buffer.reset(new (std::nothrow) char[kGatherLimit]);
    // Too large to gather, or no memory to gather in: straight to the file.
    if (size_t(amount) > kGatherLimit || !g.buffer) return writeThrough(f, data, size_t(amount), offset);
    std::memcpy(g.buffer.get() + g.used, data, size_t(amount));
    g.used += size_t(amount);
    return SQLITE_OK;
}

bool isCommitFrameHeader(const void* data, int amount) {
    if (amount != kFrameHeaderSize) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int logWrite(File* f, const void* data, int amount, sqlite3_int64 offset) {
    Gather& g = *f->gather;
    std::lock_guard guard(g.lock);
    if (int rc = takeDeferredError(g); rc != SQLITE_OK) return rc;
    // The log header at offset 0 starts a new pass over the file (a new log,
    // or the old one restarted after a checkpoint).
    if (offset == 0) {
        if (int rc = flushLocked(f); rc != SQLITE_OK) return rc;
        g.end = 0;
    }
    // Rewrites of frames already written (checksums of a commit that changed
    // a frame in place) go straight to the file, after what is gathered.
    if (offset < g.end) {
        if (int rc = flushLocked(f); rc != SQLITE_OK) return rc;
        return writeThrough(f, data, size_t(amount), offset);
    }
    g.end = std::max(g.end, offset + amount);
    if (int rc = gatherLocked(f, data, amount, offset); rc != SQLITE_OK) return rc;
    if (isCommitFrameHeader(data, amount)) {
        g.commitPending = true;
        return SQLITE_OK;
    }
    // The page of a commit frame completes the commit: write it all now, so
    // the commit fails here if the file refuses it.
    if (g.commitPending) return flushLocked(f);
    return SQLITE_OK;
}

// Pages a checkpoint copies into the database come in page order, mostly
// next to each other; outside a checkpoint database writes go straight through.
int databaseWrite(File* f, const void* data, int amount, sqlite3_int64 offset) {
    Gather& g = *f->gather;
    std::lock_guard guard(g.lock);
    if (int rc = takeDeferredError(g); rc != SQLITE_OK) return rc;
    if (g.checkpointing) return gatherLocked(f, data, amount, offset);
    if (int rc = flushLocked(f); rc != SQLITE_OK) return rc;
    return writeThrough(f, data, size_t(amount), offset);
}

// ---- io methods ----

int xClose(sqlite3_file* file) {
    File* f = self(file);
    int rc = SQLITE_OK;
    if (f->gather) {
        rc = settle(f);
        std::lock_guard guard(g_registryLock);
        g_files.erase(std::remove(g_files.begin(), g_files.end(), f), g_files.end());
    }
    const int closed = real(f).xClose(f->real);
    delete f->gather;
    f->gather = nullptr;
    return rc != SQLITE_OK ? rc : closed;
}

int xRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    File* f = self(file);
    if (int rc = settle(f); rc != SQLITE_OK) return rc;
    return real(f).xRead(f->real, data, amount, offset);
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = self(file);
    if (!f->gather) return real(f).xWrite(f->real, data, amount, offset);
    if (f->gather->log) return logWrite(f, data, amount, offset);
    return databaseWrite(f, data, amount, offset);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = self(file);
    if (int rc = settle(f); rc != SQLITE_OK) return rc;
    if (f->gather) {
        std::lock_guard guard(f->gather->lock);
        f->gather->end = std::min(f->gather->end, size);
    }
    return real(f).xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags) {
    File* f = self(file);
    if (int rc = settle(f); rc != SQLITE_OK) return rc;
    return real(f).xSync(f->real, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = self(file);
    if (int rc = settle(f); rc != SQLITE_OK) return rc;
    return real(f).xFileSize(f->real, size);
}

int xLock(sqlite3_file* file, int level) { return real(self(file)).xLock(self(file)->real, level); }
int xUnlock(sqlite3_file* file, int level) { return real(self(file)).xUnlock(self(file)->real, level); }
int xCheckReservedLock(sqlite3_file* file, int* out) {
    return real(self(file)).xCheckReservedLock(self(file)->real, out);
}
int xFileControl(sqlite3_file* file, int op, void* arg) {
    File* f = self(file);
    if (f->gather && !f->gather->log && (op == SQLITE_FCNTL_CKPT_START || op == SQLITE_FCNTL_CKPT_DONE)) {
        Gather& g = *f->gather;
        std::lock_guard guard(g.lock);
        if (op == SQLITE_FCNTL_CKPT_START) {
            g.checkpointing = true;
        } else {
            g.checkpointing = false;
            // SQLite ignores the answer to this one. It syncs the database
            // (or truncates it) before it records the checkpoint, and that
            // call reports a failure kept here.
            flushOrDefer(f);
        }
    } else if (int rc = settle(f); rc != SQLITE_OK) {
        return rc;
    }
    return real(f).xFileControl(f->real, op, arg);
}
int xSectorSize(sqlite3_file* file) { return real(self(file)).xSectorSize(self(file)->real); }
int xDeviceCharacteristics(sqlite3_file* file) { return real(self(file)).xDeviceCharacteristics(self(file)->real); }
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real(self(file)).xShmMap(self(file)->real, region, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return real(self(file)).xShmLock(self(file)->real, offset, n, flags);
}

// Before the shared-memory index of a database changes, the database and
// its logs hold in their files what was written to them.
void xShmBarrier(sqlite3_file* file) {
    File* f = self(file);
    if (f->gather) {
        std::lock_guard registry(g_registryLock);
        for (File* other : g_files) {
            if (other->gather->database != f->gather->database) continue;
            std::lock_guard guard(other->gather->lock);
            // Nothing can report a failure here; the next call on that file
            // reports it, failing the transaction that gathered the bytes.
            flushOrDefer(other);
        }
    }
    real(f).xShmBarrier(f->real);
}

int xShmUnmap(sqlite3_file* file, int deleteFlag) { return real(self(file)).xShmUnmap(self(file)->real, deleteFlag); }
int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return real(self(file)).xFetch(self(file)->real, offset, amount, out);
}
int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return real(self(file)).xUnfetch(self(file)->real, offset, page);
}

constexpr sqlite3_io_methods methodsOfVersion(int version) {
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

const sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

// ---- vfs methods ----

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = self(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    f->gather = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    const int version = std::clamp(f->real->pMethods->iVersion, 1, 3);
    f->base.pMethods = &kMethods[version - 1];
    if (name && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_DB))) {
        // Nothing may escape into SQLite: without memory the file just
        // passes straight through.
        try {
            auto gather = std::make_unique<Gather>();
            gather->log = (flags & SQLITE_OPEN_WAL) != 0;
            gather->database = gather->log ? sqlite3_filename_database(name) : name;
            // Only for write-back requests; a file without one goes without.
            gather->hintFd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            std::lock_guard guard(g_registryLock);
            g_files.push_back(f);
            f->gather = gather.release();
        } catch (...) {
            f->gather = nullptr;
        }
    }
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

const char* registerLayer() {
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) return nullptr;
    g_vfs.iVersion = std::min(g_real->iVersion, 3);
    g_vfs.szOsFile = int(kRealOffset) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = g_real->xDlOpen ? vfsDlOpen : nullptr;
    g_vfs.xDlError = g_real->xDlError ? vfsDlError : nullptr;
    g_vfs.xDlSym = g_real->xDlSym ? vfsDlSym : nullptr;
    g_vfs.xDlClose = g_real->xDlClose ? vfsDlClose : nullptr;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = g_real->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = g_real->xSetSystemCall ? vfsSetSystemCall : nullptr;
        g_vfs.xGetSystemCall = g_real->xGetSystemCall ? vfsGetSystemCall : nullptr;
        g_vfs.xNextSystemCall = g_real->xNextSystemCall ? vfsNextSystemCall : nullptr;
    }
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
    return kName;
}

}  // namespace

const char* name() {
    static const char* const registered = registerLayer();
    return registered;
}

uint64_t log_write_calls() { return g_logWrites.load(std::memory_order_relaxed); }

}  // namespace tallyloom::GatheringVfs

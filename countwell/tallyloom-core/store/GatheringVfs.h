#pragma once

// A thin SQLite VFS over the default one that gathers the write-ahead log's
// appends. SQLite writes each log frame as two small writes (the 24-byte frame
// header, then the page); a commit of some 500 pages costs about a thousand
// system calls. Through this layer consecutive appends to a "-wal" file are
// kept in memory and reach the file in a few large writes:
//
// - right after the page of a commit frame (the frame whose header carries the
//   database size), so every frame of a commit is in the file before SQLite
//   publishes the commit in the shared-memory index, and a failed write is
//   reported by that write call, failing the commit as it would without the
//   layer;
// - before any other access to the log: a read, a size query, a truncate, a
//   sync, a write that is not the next append (those go straight through),
//   and on close;
// - at every shared-memory barrier of the same database, as a safety net;
// - when the gathered bytes would pass kGatherLimit.
//
// The pages a checkpoint copies into the database file are gathered the same
// way, from the checkpoint's start to the end of its copy, where they are
// written; SQLite then syncs (or truncates) the database before it records
// the checkpoint, and that call reports a failed write. Other files, and
// database writes outside checkpoints, pass straight through. The bytes that
// reach each file, and their order relative to any point where another
// connection can look, are the same as without the layer; only the number of
// write calls changes.
//
// The layer also asks the kernel to start writing what reached a log or a
// checkpointed database to disk every few megabytes (sync_file_range, which
// does not wait), so the syncs of SQLite's checkpoints do not have gigabytes
// to write while the writer waits. Nothing about durability changes.

#include <cstddef>
#include <cstdint>

namespace tallyloom::GatheringVfs {

// Bytes written to a log or database file (through the layer) after which
// the kernel is asked to start writing them to disk.
constexpr long long kWriteBackStep = 4 << 20;

// Bytes gathered per log file before they are written regardless: the
// default VFS writes at most 128 KiB - 1 bytes in one call.
constexpr size_t kGatherLimit = 128 * 1024 - 1;

// The registered name of the layer (registered on first use, not as the
// default VFS), or nullptr when SQLite refused to register it.
const char* name();

// Write calls that reached log files through the layer since the process
// started (for checks of the gathering itself).
uint64_t log_write_calls();

}  // namespace tallyloom::GatheringVfs

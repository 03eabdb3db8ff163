#include "Platform/Linux/Engines/LibarchiveExtractor.h"

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::int64_t kSpaceCheckInterval = 8 << 20;

std::optional<LibarchiveExtractor::Space> statvfsSpace(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return LibarchiveExtractor::Space{static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize,
                                      static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize};
}

struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

class Extraction {
public:
    Extraction(const std::filesystem::path& archivePath, const std::filesystem::path& destination,
               const std::function<bool()>& cancelled, const LibarchiveExtractor::SpaceProbe& probe)
        : archivePath_(archivePath), destination_(destination), cancelled_(cancelled), probe_(probe) {}

    ArchiveExtractor::Outcome run() {
        using Outcome = ArchiveExtractor::Outcome;
        std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
        std::unique_ptr<archive, WriteDeleter> writer(archive_write_disk_new());
        if (!reader || !writer) return Outcome::failed;
        archive_read_support_format_zip(reader.get());
        archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                         ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                         ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
        // The archive is opened before the working folder moves, so a
        // relative archive path still means what the caller meant.
        if (archive_read_open_filename(reader.get(), archivePath_.c_str(), 1 << 16) != ARCHIVE_OK)
            return Outcome::failed;
        if (::unshare(CLONE_FS) != 0 || ::chdir(destination_.c_str()) != 0) return Outcome::failed;

        bool sawEntry = false;
        for (;;) {
            if (cancelled_ && cancelled_()) return Outcome::cancelled;
            archive_entry* entry = nullptr;
            const int header = archive_read_next_header(reader.get(), &entry);
            if (header == ARCHIVE_EOF) break;
            if (header < ARCHIVE_WARN) return Outcome::failed;
            sawEntry = true;
            if (!hasRoomFor(archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0))
                return Outcome::lowDiskSpace;
            // A refused entry (outside the folder) is skipped; the rest goes on.
            if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) continue;
            if (auto stopped = copyData(reader.get(), writer.get())) return *stopped;
            // A short write (a full disk) is only a warning; finishing the
            // entry then fails to bring the file to its size.
            if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return Outcome::failed;
        }
        return sawEntry ? Outcome::extracted : Outcome::failed;
    }

private:
    bool hasRoomFor(std::int64_t bytes) const {
        const auto space = probe_(destination_);
        if (!space) return true;
        const double least = ArchiveExtractor::kLeastFreeShare * static_cast<double>(space->total);
        return static_cast<double>(space->free) - static_cast<double>(std::max<std::int64_t>(bytes, 0)) >= least;
    }

    std::optional<ArchiveExtractor::Outcome> copyData(archive* reader, archive* writer) {
        std::int64_t sinceCheck = 0;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int rc = archive_read_data_block(reader, &block, &size, &offset);
            if (rc == ARCHIVE_EOF) return std::nullopt;
            if (rc < ARCHIVE_WARN) return ArchiveExtractor::Outcome::failed;
            if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
                return ArchiveExtractor::Outcome::failed;
            sinceCheck += static_cast<std::int64_t>(size);
            if (sinceCheck >= kSpaceCheckInterval) {
                sinceCheck = 0;
                if (cancelled_ && cancelled_()) return ArchiveExtractor::Outcome::cancelled;
                if (!hasRoomFor(0)) return ArchiveExtractor::Outcome::lowDiskSpace;
            }
        }
    }

    const std::filesystem::path& archivePath_;
    const std::filesystem::path& destination_;
    const std::function<bool()>& cancelled_;
    const LibarchiveExtractor::SpaceProbe& probe_;
};

}  // namespace

LibarchiveExtractor::LibarchiveExtractor(SpaceProbe probe) : probe_(probe ? std::move(probe) : statvfsSpace) {}

ArchiveExtractor::Outcome LibarchiveExtractor::extractZip(const std::filesystem::path& archive,
                                                          const std::filesystem::path& destination,
                                                          const std::function<bool()>& cancelled) {
    // The thread's working folder is its own (unshare), so moving it into the
    // destination leaves every other thread where it was.
    const auto absoluteArchive = std::filesystem::absolute(archive);
    const auto absoluteDestination = std::filesystem::absolute(destination);
    Outcome outcome = Outcome::failed;
    std::thread worker([&] { outcome = Extraction(absoluteArchive, absoluteDestination, cancelled, probe_).run(); });
    worker.join();
    return outcome;
}

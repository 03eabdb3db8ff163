#include "Platform/CheckedFileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code errnoCode() { return {errno, std::generic_category()}; }

constexpr std::size_t kCopyBlock = 1 << 20;

}  // namespace

CheckedFileOutput::CheckedFileOutput(const std::filesystem::path& path, Open open)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (open == Open::newFile ? O_EXCL : O_TRUNC), 0644)) {
    if (!fd_.valid()) error_ = errnoCode();
}

std::error_code CheckedFileOutput::write(std::string_view data) {
    if (error_) return error_;
    while (!data.empty()) {
        const ssize_t n = ::write(fd_.get(), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return error_ = errnoCode();
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code CheckedFileOutput::close() {
    if (!fd_.valid()) return error_;
    // close() releases the descriptor even when it reports a failure: never retry it.
    if (::close(fd_.release()) != 0 && !error_) error_ = errnoCode();
    return error_;
}

std::error_code CheckedFileOutput::copy(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        const std::function<bool()>& cancelled, Open open) {
    const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0) return errnoCode();
    CheckedFileOutput out(destination, open);
    if (!out.error() && ::fchmod(out.fd_.get(), info.st_mode & 0777) != 0) out.error_ = errnoCode();
    const auto buffer = std::make_unique<char[]>(kCopyBlock);
    while (!out.error()) {
        if (cancelled && cancelled()) return std::make_error_code(std::errc::operation_canceled);
        const ssize_t n = ::read(in.get(), buffer.get(), kCopyBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoCode();
        }
        if (n == 0) break;
        out.write(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    return out.close();
}

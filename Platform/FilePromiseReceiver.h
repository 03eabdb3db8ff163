#pragma once

// Files that a drag source promised to write once the drop is accepted.
// X11 and Qt offer no such drags, so only the Fake implements this; the
// shelf's intake handles them all the same.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class FilePromiseReceiver {
public:
    virtual ~FilePromiseReceiver() = default;

    // How many files were promised (at least one).
    virtual std::size_t promisedCount() const = 0;

    // Asks the source to write the promised files into `destination`.
    // `report` is called once per promised file, on any thread: with the
    // written file's path, or with the error's description.
    using Report = std::function<void(std::optional<std::filesystem::path> file, std::optional<std::string> error)>;
    virtual void receive(const std::filesystem::path& destination, Report report) = 0;
};

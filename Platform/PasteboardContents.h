#pragma once

// What a pasteboard (the clipboard, or the data of a drag) holds, in the
// forms the shelf reads and writes:
//   urls          every URL of the text/uri-list, in order: file URLs and web links
//   png           image data as PNG (TIFF data is offered here converted to PNG)
//   text          the plain text
//   filePromises  files promised by the drag source (never on X11)

#include "Platform/FilePromiseReceiver.h"

#include "IslandCore/Foundation/URL.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PasteboardContents {
    std::vector<URL> urls;
    std::optional<std::vector<std::uint8_t>> png;
    std::optional<std::string> text;
    std::vector<std::shared_ptr<FilePromiseReceiver>> filePromises;

    // The paths of the file URLs, in order.
    std::vector<std::filesystem::path> filePaths() const {
        std::vector<std::filesystem::path> out;
        for (const auto& url : urls)
            if (auto path = url.filePath()) out.push_back(*path);
        return out;
    }

    bool isEmpty() const { return urls.empty() && !png && !text && filePromises.empty(); }
};

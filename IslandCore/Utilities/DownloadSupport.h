#pragma once

// Rules for browser downloads in a watched folder: which names mark a file
// still being written, the name it will finally have, the combined progress
// of several downloads, and how changes of the folder's entries move a
// download along (DownloadFolderState).

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DownloadSupport {

// "crdownload", "download", "part", "partial", "opdownload", "tmp".
bool isPartial(std::string_view nameOrPath);

// The name without its partial-download extension (report.pdf.crdownload →
// report.pdf); other names unchanged, and so is a name whose rest would be
// "", "." or "..".
std::string finalName(std::string_view name);

// Σ min(completed, total) ÷ Σ total over the pairs with a total of at least 1;
// none when no pair has one.
std::optional<double> combinedFraction(const std::vector<std::pair<int64_t, int64_t>>& pairs);

// The downloads wing's text: the whole percentage of the combined fraction
// ("18%"), else "…" for one download and "×3" for several.
std::string wingText(std::optional<double> fraction, int64_t count);

// Orders names by their Unicode scalars in canonically decomposed form, so a
// name typed composed and one typed decomposed sort alike.
bool namesInOrder(std::string_view a, std::string_view b);

}  // namespace DownloadSupport

// One change of the watched folder's entries, by name.
struct DownloadFolderEvent {
    enum class Kind {
        appeared,  // created, or moved in from elsewhere
        renamed,  // renamed within the folder: `name` → `newName`
        removed,  // deleted, or moved out of the folder
        modified,  // written to
    };
    Kind kind = Kind::appeared;
    std::string name;
    std::string newName;

    friend bool operator==(const DownloadFolderEvent&, const DownloadFolderEvent&) = default;
};

// The downloads in progress in one folder, keyed by the partial file's
// current name. A download begins when a partial file appears, is written to
// or a file is renamed to a partial name; it keeps its id across renames to
// partial names, finishes when renamed to a final name, and is cancelled when
// its file goes. A partial file nobody writes to for kStaleSeconds is left
// over from a download that ended unfinished (a browser that quit or
// crashed): it is dropped, and counts again once it is written to.
class DownloadFolderState {
public:
    static constexpr double kStaleSeconds = 180;

    struct Download {
        int64_t id = 0;
        std::string fileName;  // the partial file's current name
        Date lastWritten;  // when it appeared or was last written to
        friend bool operator==(const Download&, const Download&) = default;
    };
    // A file already in the folder.
    struct Entry {
        std::string name;
        std::optional<Date> modified;  // none when it cannot be read
    };
    // What an event did to the downloads.
    struct Outcome {
        bool changed = false;  // the list of downloads changed
        std::optional<std::string> finishedAs;  // a download finished with this name
        bool sizeChanged = false;  // a tracked file was written
    };

    Outcome apply(const DownloadFolderEvent& event, Date now);
    // Starts tracking the partial files already in the folder that were
    // written to within kStaleSeconds before `now`.
    void adopt(const std::vector<Entry>& entries, Date now);
    // Drops the downloads nobody wrote to for kStaleSeconds; whether any went.
    bool dropStale(Date now);
    // When the first of the downloads goes stale; none without downloads.
    std::optional<Date> nextStale() const;
    void clear() { downloads_.clear(); }

    // Ordered by file name.
    const std::map<std::string, Download>& downloads() const { return downloads_; }

private:
    int64_t nextID_ = 1;
    std::map<std::string, Download> downloads_;
};

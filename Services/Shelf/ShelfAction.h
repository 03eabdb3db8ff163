#pragma once

// One file action the shelf offers: its identity, how it is shown, which
// selections it accepts, and the work itself.
//
// `run` is called on a worker thread with the job's input and returns the
// results, or throws: ShelfActionError (its message becomes the toast),
// ShelfActionCancelled (after input.progress was cancelled; "Cancelled"), or
// any other exception (logged; the toast names the file of a file-system
// error and reads "The action failed" otherwise). It never changes the input files:
// products are new files in the shelf's folder. It may be called from any
// thread and must not touch main-thread state.

#include "Services/Shelf/ShelfActionInput.h"
#include "Services/Shelf/ShelfActionResult.h"

#include "IslandCore/Shelf/ShelfFileKind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct ShelfAction {
    using Run = std::function<std::vector<ShelfActionResult>(const ShelfActionInput&)>;

    std::string id;  // unique among all actions; part of the use-count key
    std::string title;  // localised menu and button title
    std::string symbol;  // symbol name shown with the title
    std::set<ShelfFileKind> kinds;  // every leaf of a selection must be one of these
    std::int64_t minimumItems = 1;  // least number of leaves
    std::optional<std::string> group;  // localised submenu title; absent at top level
    Run run;
    // Which leaves it works on besides their kind: any leaf; only files and
    // folders (image items included); or only the shelf's own text and link
    // items (a text file is a file, not a text item).
    enum class Leaves { any, files, textAndLinkItems };
    Leaves leaves = Leaves::any;
};

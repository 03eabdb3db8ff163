#pragma once

// The shelf's rules: when two items are the same entry, how new items merge
// into the shelf, which items have expired, how a file name is made unique
// in a folder, the titles of text and link items, and when a string is a web
// link. Pure functions; lengths count user-perceived characters.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Shelf/ShelfExpiry.h"
#include "IslandCore/Shelf/ShelfItem.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ShelfSupport {

// The http or https link that the whole string is (surrounding white space
// ignored; "www." gains "https://"), with a host containing a full stop.
std::optional<URL> linkURL(std::string_view text);

// True when the text holds nothing but white space and line breaks.
bool isBlank(std::string_view text);

// Equal keys mean the same entry: files by standardised path (image and file
// alike; a leading "~" is `home`), texts and links by their exact text,
// batches by their children's keys in any order. A file without a path
// matches nothing else.
std::string dedupeKey(const ShelfItem& item, std::string_view home);

struct Merge {
    std::vector<ShelfItem> items;  // the shelf after the merge
    std::vector<ShelfItem> replaced;  // shelf items the new ones displaced
};
// New items go to the front in their order (the first of duplicates among
// them wins); shelf items with the key of any new item are displaced.
// Keys as dedupeKey's with this home folder.
Merge adding(const std::vector<ShelfItem>& newItems, const std::vector<ShelfItem>& shelf, std::string_view home);

struct Expiry {
    std::vector<ShelfItem> kept;
    std::vector<ShelfItem> removed;
};
// Items older than the policy's interval are removed (exactly the interval
// old is kept); batches expire as a whole by their own time.
Expiry expired(const std::vector<ShelfItem>& items, ShelfExpiry policy, Date now);

// "/" and ":" become "-", an empty name becomes "Item", and a name already
// in `existing` gets " 2", " 3", … before its extension.
std::string uniqueFileName(std::string_view proposed, const std::set<std::string>& existing);

// The first non-empty line, trimmed of spaces and tabs, cut to `limit`
// characters with a trailing "…"; "Text" when that line is blank.
std::string titleForText(std::string_view text, std::int64_t limit);

// Host (or the whole URL without one) without any "www.", plus the decoded
// path unless it is "/", cut to 60 characters with a trailing "…".
std::string titleForLink(const URL& url);

}  // namespace ShelfSupport

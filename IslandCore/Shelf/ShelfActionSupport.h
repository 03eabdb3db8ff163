#pragma once

// The rules the shelf's file actions share: the kind of a file, the one kind a
// selection shares, image formats and their extensions, how a list of recipe
// steps folds into one decode-and-encode pass, removing tracking parameters
// from links, naming outputs and renamed copies, fitting sizes, the frame
// times of a GIF, and ranking suggested actions by use. Pure functions.

#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Shelf/ShelfFileKind.h"
#include "IslandCore/Shelf/ShelfRecipeStep.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ShelfActionSupport {

// What the desktop's type database says: the MIME type of a file extension
// (none when it knows none), and whether a type is or inherits another.
struct TypeLookup {
    std::function<std::optional<std::string>(std::string_view extension)> typeForExtension;
    std::function<bool(std::string_view type, std::string_view ancestor)> inherits;
};

// The kind of a file by its last extension (lower-cased), without touching
// the file: a folder is `folder` unless its extension is "app"; a file
// without an extension is `other`. Then, first match wins: PDF, image/*,
// video/*, audio/*, an archive type, an archive extension (zip, tar, gz, tgz,
// 7z, rar, xz, bz2, also of no known type), text (text/* or inheriting
// text/plain), else `other`.
ShelfFileKind kind(std::string_view path, bool isDirectory, const TypeLookup& types);

// The one kind all share; none for an empty or mixed list.
std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>& kinds);

// A recipe's format lower-cased; "jpg" is "jpeg", and anything but "png",
// "jpeg", "heic" and "tiff" is "jpeg".
std::string normalizedFormat(std::string_view format);
// The file extension of a format: "jpg" for JPEG (and unknown formats), else
// the normalised name.
std::string fileExtension(std::string_view format);
// The format a source file keeps when a recipe converts nothing, by its
// extension: "png"; "heic" for heic and heif; "tiff" for tif and tiff; else "jpeg".
std::string imageFormat(std::string_view extension);

// The recipe steps folded into the settings of one decode and one encode:
// the smallest positive resize limit (a limit of 0 or less resizes nothing),
// the last convert step's format and quality (without one, the source's
// format and no quality), and whether any step strips metadata.
struct ImagePlan {
    std::optional<std::int64_t> maxDimension;
    std::string format;  // normalised
    std::optional<double> quality;  // finite, within 0…1
    bool keepMetadata = true;
    friend bool operator==(const ImagePlan&, const ImagePlan&) = default;
};
ImagePlan fold(const std::vector<ShelfRecipeStep>& steps, std::string_view sourceFormat);

// The link without its tracking parameters (utm_* in any case, and a fixed
// set of names compared as written or lower-cased); none when it has none.
std::optional<URL> cleanedLink(const URL& link);

// An output's file name: the source name without its extension, a space and
// the suffix (when there is one), then "." and the new extension, or the
// source's own extension when no new one is given (an empty new extension
// gives none).
std::string outputName(std::string_view source, std::string_view suffix,
                       std::optional<std::string_view> newExtension = std::nullopt);

// A calendar day; a component the calendar cannot give is 0.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
};
// The name of the copy number `index` (from 0) of `count` files: the pattern
// with "{name}" (the name without extension), "{n}" (index + 1, zero-padded
// to the digits of `count`) and "{date}" ("2026-12-12") replaced in that
// order, then "/" and ":" made "-"; a result that is blank, ".", or ".."
// becomes the name without extension; the name's extension is appended.
std::string renamed(std::string_view name, std::string_view pattern, std::int64_t index, std::int64_t count, Day day);

// A byte count as a file manager shows it (decimal units): "Zero KB",
// "512 bytes", "12 KB", "1.5 MB", "2.25 GB".
std::string byteCountText(std::int64_t bytes);

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
// Scaled down so that its longer side is `maxDimension` (halves rounded away
// from zero, every side at least 1); never enlarged.
Size fitted(Size size, std::int64_t maxDimension);

// The times of a GIF's frames: i / fps for fps × min(maxSeconds, duration)
// frames (at least 1); empty for a duration that is not a positive finite
// number or fps not above 0.
std::vector<double> gifFrameTimes(double duration, double fps, double maxSeconds);

// The first `limit` candidates, the most used first (use count under
// "<kind>:<id>"), ties in candidate order.
std::vector<std::string> suggestions(const std::vector<std::string>& candidates, ShelfFileKind kind,
                                     const std::map<std::string, std::int64_t>& usage, std::int64_t limit);

}  // namespace ShelfActionSupport

#include "IslandCore/Shelf/ShelfActionSupport.h"

#include "IslandCore/Foundation/CountText.h"
#include "IslandCore/Foundation/PathSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace ShelfActionSupport {

namespace {

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::array<std::string_view, 23> kArchiveTypes{
    "application/zip",
    "application/x-zip-compressed",
    "application/x-tar",
    "application/gzip",
    "application/x-gzip",
    "application/x-compressed-tar",
    "application/x-bzip",
    "application/x-bzip2",
    "application/x-bzip-compressed-tar",
    "application/x-bzip2-compressed-tar",
    "application/x-xz",
    "application/x-xz-compressed-tar",
    "application/x-lzma",
    "application/x-lzma-compressed-tar",
    "application/zstd",
    "application/x-zstd-compressed-tar",
    "application/x-7z-compressed",
    "application/vnd.rar",
    "application/x-rar",
    "application/x-rar-compressed",
    "application/x-cpio",
    "application/x-lzip",
    "application/x-compress",
};

constexpr std::array<std::string_view, 8> kArchiveExtensions{"zip", "tar", "gz", "tgz", "7z", "rar", "xz", "bz2"};

const std::set<std::string, std::less<>>& trackingParameters() {
    static const std::set<std::string, std::less<>> names{
        "fbclid", "gclid",  "dclid",      "gbraid",      "wbraid",     "msclkid", "mc_eid",      "mc_cid",
        "igshid", "igsh",   "yclid",      "_hsenc",      "_hsmi",      "mkt_tok", "ref_src",     "ref_url",
        "si",     "s_cid",  "oly_enc_id", "oly_anon_id", "vero_id",    "spm",     "scm",         "_ga",
        "_gl",    "twclid", "ttclid",     "li_fat_id",   "rb_clickid", "trk",     "trkCampaign",
    };
    return names;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string padded(std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Up to `decimals` digits after the point, trailing zeros dropped.
std::string decimal(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const auto scaled = static_cast<std::int64_t>(std::llround(value * scale));
    std::string text = std::to_string(scaled / static_cast<std::int64_t>(scale));
    std::string fraction = padded(scaled % static_cast<std::int64_t>(scale), decimals);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

bool isTracking(std::string_view encodedItem) {
    const std::string name = URL::percentDecode(encodedItem.substr(0, encodedItem.find('=')));
    const std::string lower = lowercased(name);
    if (lower.starts_with("utm_")) return true;
    const auto& names = trackingParameters();
    return names.contains(name) || names.contains(lower);
}

}  // namespace

ShelfFileKind kind(std::string_view path, bool isDirectory, const TypeLookup& types) {
    const std::string extension = lowercased(PathSupport::pathExtension(PathSupport::lastPathComponent(path)));
    if (isDirectory) return extension == "app" ? ShelfFileKind::other : ShelfFileKind::folder;
    if (extension.empty()) return ShelfFileKind::other;
    const auto type = types.typeForExtension ? types.typeForExtension(extension) : std::nullopt;
    const auto inherits = [&](std::string_view ancestor) {
        return type && (*type == ancestor || (types.inherits && types.inherits(*type, ancestor)));
    };
    if (type) {
        if (inherits("application/pdf")) return ShelfFileKind::pdf;
        if (type->starts_with("image/")) return ShelfFileKind::image;
        if (type->starts_with("video/")) return ShelfFileKind::video;
        if (type->starts_with("audio/")) return ShelfFileKind::audio;
        if (std::find(kArchiveTypes.begin(), kArchiveTypes.end(), *type) != kArchiveTypes.end())
            return ShelfFileKind::archive;
    }
    // Also for extensions the database does not know.
    if (std::find(kArchiveExtensions.begin(), kArchiveExtensions.end(), extension) != kArchiveExtensions.end())
        return ShelfFileKind::archive;
    if (type && (type->starts_with("text/") || inherits("text/plain"))) return ShelfFileKind::text;
    return ShelfFileKind::other;
}

std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>& kinds) {
    if (kinds.empty()) return std::nullopt;
    if (std::all_of(kinds.begin(), kinds.end(), [&](ShelfFileKind k) { return k == kinds.front(); }))
        return kinds.front();
    return std::nullopt;
}

std::string normalizedFormat(std::string_view format) {
    std::string name = lowercased(format);
    if (name == "png" || name == "jpeg" || name == "heic" || name == "tiff") return name;
    return "jpeg";
}

std::string fileExtension(std::string_view format) {
    std::string name = normalizedFormat(format);
    return name == "jpeg" ? "jpg" : name;
}

std::string imageFormat(std::string_view extension) {
    const std::string name = lowercased(extension);
    if (name == "png") return "png";
    if (name == "heic" || name == "heif") return "heic";
    if (name == "tif" || name == "tiff") return "tiff";
    return "jpeg";
}

ImagePlan fold(const std::vector<ShelfRecipeStep>& steps, std::string_view sourceFormat) {
    ImagePlan plan;
    plan.format = normalizedFormat(sourceFormat);
    for (const auto& step : steps) {
        if (const auto* resize = std::get_if<ShelfRecipeStep::Resize>(&step.value)) {
            if (resize->maxDimension > 0 && (!plan.maxDimension || resize->maxDimension < *plan.maxDimension))
                plan.maxDimension = resize->maxDimension;
        } else if (const auto* convert = std::get_if<ShelfRecipeStep::Convert>(&step.value)) {
            plan.format = normalizedFormat(convert->format);
            plan.quality.reset();
            if (convert->quality && std::isfinite(*convert->quality))
                plan.quality = std::clamp(*convert->quality, 0.0, 1.0);
        } else {
            plan.keepMetadata = false;
        }
    }
    return plan;
}

std::optional<URL> cleanedLink(const URL& link) {
    const auto& query = link.query();
    if (!query || query->empty()) return std::nullopt;
    std::vector<std::string_view> kept;
    bool removed = false;
    std::string_view rest = *query;
    for (;;) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        if (isTracking(item))
            removed = true;
        else
            kept.push_back(item);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    if (!removed) return std::nullopt;
    if (kept.empty()) return link.withQuery(std::nullopt);
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) joined += '&';
        joined += kept[i];
    }
    return link.withQuery(joined);
}

std::string outputName(std::string_view source, std::string_view suffix, std::optional<std::string_view> newExtension) {
    const std::string name = PathSupport::lastPathComponent(source);
    std::string out = PathSupport::deletingPathExtension(name);
    const std::string extension = newExtension ? std::string(*newExtension) : PathSupport::pathExtension(name);
    if (!suffix.empty()) out += " " + std::string(suffix);
    if (!extension.empty()) out += "." + extension;
    return out;
}

std::string renamed(std::string_view name, std::string_view pattern, std::int64_t index, std::int64_t count, Day day) {
    const std::string base = PathSupport::deletingPathExtension(name);
    const std::string extension = PathSupport::pathExtension(name);
    const int width = static_cast<int>(std::to_string(std::max<std::int64_t>(count, 1)).size());
    std::string text(pattern);
    replaceAll(text, "{name}", base);
    replaceAll(text, "{n}", padded(index + 1, width));
    replaceAll(text, "{date}", padded(day.year, 4) + "-" + padded(day.month, 2) + "-" + padded(day.day, 2));
    replaceAll(text, "/", "-");
    replaceAll(text, ":", "-");
    const auto first = text.find_first_not_of(" \t");
    // "." and ".." would name the folder itself or its parent.
    if (first == std::string::npos || text == "." || text == "..") text = base;
    if (!extension.empty()) text += "." + extension;
    return text;
}

std::string byteCountText(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes < 0) bytes = 0;
    if (bytes < 1000) return CountText::filled("%d byte", "%d bytes", bytes);
    const double value = static_cast<double>(bytes);
    struct Unit {
        double size;
        const char* name;
        int decimals;
    };
    static constexpr Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}, {1e15, "PB", 2}};
    const Unit* unit = &units[0];
    for (const auto& candidate : units)
        if (value >= candidate.size) unit = &candidate;
    // 999,999 bytes round to 1,000 KB: show the next unit instead.
    std::string shown = decimal(value / unit->size, unit->decimals);
    if (shown == "1000" && unit != &units[std::size(units) - 1]) {
        ++unit;
        shown = decimal(value / unit->size, unit->decimals);
    }
    return shown + " " + unit->name;
}

Size fitted(Size size, std::int64_t maxDimension) {
    const double longer = std::max(size.width, size.height);
    const double limit = static_cast<double>(maxDimension);
    if (!(longer > limit) || !(longer > 0)) return size;
    const double scale = limit / longer;
    return {std::max(1.0, std::round(size.width * scale)), std::max(1.0, std::round(size.height * scale))};
}

std::vector<double> gifFrameTimes(double duration, double fps, double maxSeconds) {
    if (!std::isfinite(duration) || !(duration > 0) || !(fps > 0)) return {};
    const double frames = std::max(1.0, std::floor(fps * std::min(maxSeconds, duration)));
    std::vector<double> times(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<double>(i) / fps;
    return times;
}

std::vector<std::string> suggestions(const std::vector<std::string>& candidates, ShelfFileKind kind,
                                     const std::map<std::string, std::int64_t>& usage, std::int64_t limit) {
    const std::string prefix = std::string(toString(kind)) + ":";
    std::vector<std::pair<std::int64_t, std::size_t>> ranked;  // (count, position)
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto found = usage.find(prefix + candidates[i]);
        ranked.emplace_back(found == usage.end() ? 0 : found->second, i);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (const auto& [count, position] : ranked) {
        if (static_cast<std::int64_t>(out.size()) >= limit) break;
        out.push_back(candidates[position]);
    }
    return out;
}

}  // namespace ShelfActionSupport

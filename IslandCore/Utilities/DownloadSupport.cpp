#include "IslandCore/Utilities/DownloadSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace DownloadSupport {

namespace {

std::string_view lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool isPartial(std::string_view nameOrPath) {
    const auto name = lastComponent(nameOrPath);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 6> kPartial = {"crdownload", "download",   "part",
                                                                 "partial",    "opdownload", "tmp"};
    return std::find(kPartial.begin(), kPartial.end(), extension) != kPartial.end();
}

std::string finalName(std::string_view name) {
    if (!isPartial(name)) return std::string(name);
    std::string rest(name.substr(0, name.rfind('.')));
    if (rest.empty() || rest == "." || rest == "..") return std::string(name);
    return rest;
}

std::optional<double> combinedFraction(const std::vector<std::pair<int64_t, int64_t>>& pairs) {
    int64_t done = 0;
    int64_t total = 0;
    for (const auto& [completed, of] : pairs) {
        if (of < 1) continue;
        done += std::clamp<int64_t>(completed, 0, of);
        total += of;
    }
    if (total <= 0) return std::nullopt;
    return static_cast<double>(done) / static_cast<double>(total);
}

std::string wingText(std::optional<double> fraction, int64_t count) {
    if (fraction && std::isfinite(*fraction))
        return std::to_string(static_cast<int64_t>(std::floor(std::clamp(*fraction, 0.0, 1.0) * 100))) + "%";
    return count < 2 ? "\u2026" : "\u00D7" + std::to_string(count);
}

bool namesInOrder(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const auto decomposed = [&](std::string_view text) {
        std::string out;
        UErrorCode error = U_ZERO_ERROR;
        if (!nfd) return std::string(text);
        nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                       error)
            .toUTF8String(out);
        return U_SUCCESS(error) ? out : std::string(text);
    };
    // UTF-8 byte order is scalar order.
    return decomposed(a) < decomposed(b);
}

}  // namespace DownloadSupport

DownloadFolderState::Outcome DownloadFolderState::apply(const DownloadFolderEvent& event, Date now) {
    using Kind = DownloadFolderEvent::Kind;
    Outcome outcome;
    switch (event.kind) {
    case Kind::appeared:
        if (DownloadSupport::isPartial(event.name) && !downloads_.count(event.name)) {
            downloads_[event.name] = {nextID_++, event.name, now};
            outcome.changed = true;
        }
        break;
    case Kind::renamed: {
        auto it = downloads_.find(event.name);
        const bool toPartial = DownloadSupport::isPartial(event.newName);
        if (it == downloads_.end()) {
            // A file renamed to a partial name is a download from then on.
            if (toPartial) return apply({Kind::appeared, event.newName, {}}, now);
            break;
        }
        Download download = it->second;
        downloads_.erase(it);
        outcome.changed = true;
        if (toPartial) {
            download.fileName = event.newName;
            download.lastWritten = now;
            downloads_[event.newName] = download;
        } else {
            outcome.finishedAs = event.newName;
        }
        break;
    }
    case Kind::removed: outcome.changed = downloads_.erase(event.name) > 0; break;
    case Kind::modified:
        if (auto it = downloads_.find(event.name); it != downloads_.end()) {
            it->second.lastWritten = now;
            outcome.sizeChanged = true;
        } else {
            // A partial file written to again (a resumed download) is one once more.
            outcome = apply({Kind::appeared, event.name, {}}, now);
        }
        break;
    }
    return outcome;
}

void DownloadFolderState::adopt(const std::vector<Entry>& entries, Date now) {
    for (const Entry& entry : entries)
        if (entry.modified && entry.modified->adding(kStaleSeconds) > now &&
            apply({DownloadFolderEvent::Kind::appeared, entry.name, {}}, now).changed)
            downloads_.at(entry.name).lastWritten = std::min(*entry.modified, now);
}

bool DownloadFolderState::dropStale(Date now) {
    // The same sum as nextStale() and adopt(): a check at that moment always drops the download.
    return std::erase_if(downloads_, [now](const auto& entry) {
               return entry.second.lastWritten.adding(kStaleSeconds) <= now;
           }) > 0;
}

std::optional<Date> DownloadFolderState::nextStale() const {
    std::optional<Date> first;
    for (const auto& [name, download] : downloads_)
        if (!first || download.lastWritten < *first) first = download.lastWritten;
    if (!first) return std::nullopt;
    return first->adding(kStaleSeconds);
}

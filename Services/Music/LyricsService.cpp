#include "Services/Music/LyricsService.h"

#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Foundation/URLSupport.h"
#include "IslandCore/Music/LyricsSupport.h"
#include "Platform/Log.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// At most `limit` + 1 bytes of a regular file; none when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data;
    data.resize(limit + 1);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad()) return std::nullopt;
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

std::string replacingAll(std::string text, const std::string& what, const std::string& with) {
    if (what.empty()) return text;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

using AppResources::localized;

LyricsService::Configuration LyricsService::Configuration::standard() {
    Configuration configuration;
    configuration.cacheFolder = AppPaths::support() / kCacheFolderName;
    if (const char* endpoint = std::getenv(kEndpointVariable); endpoint && *endpoint) configuration.endpoint = endpoint;
    return configuration;
}

LyricsService::LyricsService(Backends backends, Configuration configuration)
    : backends_(backends), configuration_(std::move(configuration)) {}

LyricsService::~LyricsService() { task_.cancel(); }

std::string LyricsService::lookupHost() const {
    const auto url = URL::parse(configuration_.endpoint);
    return url && url->host() ? *url->host() : std::string();
}

std::filesystem::path LyricsService::cacheFile(const NowPlayingSnapshot& snapshot) const {
    return configuration_.cacheFolder / (LyricsSupport::cacheKey(snapshot.trackKey()) + ".json");
}

std::string LyricsService::lookupURL(const NowPlayingSnapshot& snapshot) const {
    return configuration_.endpoint + "?" +
           URLSupport::queryString(
               LyricsSupport::lrclibQuery(snapshot.title, snapshot.artist, snapshot.album, snapshot.duration));
}

void LyricsService::load(const std::optional<NowPlayingSnapshot>& snapshot) {
    if (!snapshot) {
        reset();
        return;
    }
    if (track_ && track_->trackKey() == snapshot->trackKey() && state_.value().kind != State::Kind::idle) return;
    reset();
    track_ = snapshot;
    const auto entry = readCache(*snapshot);
    userOffset_.set(entry ? entry->offset : 0);
    if (entry && entry->lyrics && entry->source) {
        state_.set(State::ready(*entry->lyrics));
        return;
    }
    if (entry && entry->notFoundAt && backends_.queue.now().secondsSince(*entry->notFoundAt) < kNotFoundLifetime) {
        state_.set(State::of(State::Kind::unavailable));
        return;
    }
    const auto allowed = backends_.settings.lyricsOnlineLookup.value();
    if (!allowed)
        state_.set(State::of(State::Kind::consent));
    else if (*allowed)
        fetch(*snapshot);
    else
        state_.set(State::of(State::Kind::unavailable));
}

void LyricsService::reset() {
    task_.cancel();
    track_.reset();
    state_.set(State::of(State::Kind::idle));
    userOffset_.set(0);
}

void LyricsService::allowOnlineLookup() {
    backends_.settings.lyricsOnlineLookup.set(true);
    if (track_) fetch(*track_);
}

void LyricsService::declineOnlineLookup() {
    backends_.settings.lyricsOnlineLookup.set(false);
    state_.set(State::of(State::Kind::unavailable));
}

void LyricsService::retryLookup() {
    if (track_ && backends_.settings.lyricsOnlineLookup.value() == true) fetch(*track_);
}

void LyricsService::fetch(const NowPlayingSnapshot& snapshot) {
    task_.cancel();
    state_.set(State::of(State::Kind::loading));
    HttpClient::Request request;
    request.url = lookupURL(snapshot);
    request.headers = {{"User-Agent", kUserAgent}};
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxBody = kMaxBytes;
    AliveToken::Guard life = alive_.guard();
    task_ = backends_.http.send(
        request, [this, life, key = snapshot.trackKey(), url = request.url](HttpClient::Response response) {
            if (!life) return;
            if (!track_ || track_->trackKey() != key) return;  // stale
            if (!response.body && !response.tooLarge) {
                // The transport's words, without the request (it names the track).
                Log::lyrics().error("Lookup failed: %{public}s", replacingAll(response.error, url, "the request"));
                state_.set(State::failed(localized("Couldn't reach the lyrics service")));
                return;
            }
            finishFetch(response);
        });
}

void LyricsService::finishFetch(const HttpClient::Response& response) {
    if (response.body && response.status == 200) {
        if (const auto answer = LyricsSupport::decodeLookupAnswer(*response.body)) {
            auto lyrics = LyricsSupport::parse(LyricsSupport::lookupText(*answer));
            if (answer->instrumental == true || lyrics.lines.empty()) {
                notFound();
                return;
            }
            writeCache({lyrics, LyricsSource::online, userOffset_.value(), std::nullopt}, *track_);
            state_.set(State::ready(std::move(lyrics)));
            return;
        }
    } else if (response.body && response.status == 404) {
        notFound();
        return;
    }
    state_.set(State::failed(localized("Lyrics service error")));
}

void LyricsService::notFound() {
    writeCache({std::nullopt, std::nullopt, userOffset_.value(), backends_.queue.now()}, *track_);
    state_.set(State::of(State::Kind::unavailable));
}

void LyricsService::importFile() {
    if (!track_) return;
    const NowPlayingSnapshot track = *track_;
    std::optional<std::filesystem::path> chosen;
    {
        Cancellable hold = IslandInteraction::shared().hold(CloseBlocker::popover);
        chosen = backends_.openPanel.chooseFile(localized("Choose a lyrics file (.lrc or .txt) for this song"),
                                                {"lrc", "txt"});
    }
    if (!chosen) return;
    const auto bytes = readFile(*chosen, kMaxBytes);
    if (!bytes) return;
    const bool stillCurrent = track_ && track_->trackKey() == track.trackKey();
    std::optional<std::string> text;
    if (bytes->size() <= kMaxBytes) {
        text = LyricsSupport::importedText(*bytes);
        if (!text) return;  // not UTF-8 text: nothing
    }
    auto lyrics = text ? LyricsSupport::parse(*text) : Lyrics{};
    if (lyrics.lines.empty()) {
        if (stillCurrent) state_.set(State::failed(localized("That file has no lyrics")));
        return;
    }
    const double offset = stillCurrent ? userOffset_.value() : readCache(track).value_or(LyricsCacheEntry{}).offset;
    writeCache({lyrics, LyricsSource::file, offset, std::nullopt}, track);
    if (stillCurrent) state_.set(State::ready(std::move(lyrics)));
}

void LyricsService::adjustOffset(double delta) {
    if (!track_) return;
    const double shifted = std::round((userOffset_.value() + delta) * 10) / 10;
    if (!std::isfinite(shifted)) return;
    userOffset_.set(shifted);
    auto entry = readCache(*track_).value_or(LyricsCacheEntry{});
    entry.offset = shifted;
    writeCache(entry, *track_);
}

void LyricsService::clearCache(const std::filesystem::path& folder) {
    if (!folder.is_absolute() || folder.filename() != kCacheFolderName) return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);  // removes a link itself, never what it points to
}

std::optional<LyricsCacheEntry> LyricsService::readCache(const NowPlayingSnapshot& snapshot) const {
    const auto data = readFile(cacheFile(snapshot), kMaxBytes);
    if (!data || data->size() > kMaxBytes) return std::nullopt;
    return LyricsCacheEntry::decode(*data);
}

void LyricsService::writeCache(const LyricsCacheEntry& entry, const NowPlayingSnapshot& snapshot) const {
    AppPaths::writeJSON(entry, cacheFile(snapshot));
}

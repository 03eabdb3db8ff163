#include "nowplaying-adapter/adapter/StateLine.h"

#include "nowplaying-adapter/adapter/ArtworkSupport.h"
#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

namespace MR = MediaRemoteNames;

// A mode number truncated toward zero; values outside the 32-bit range have
// no meaning to the reader and are left out.
std::optional<int64_t> modeNumber(const NowPlayingInfo& info, const char* key) {
    auto value = info.finiteNumber(key);
    if (!value) return std::nullopt;
    const double truncated = std::trunc(*value);
    if (truncated < std::numeric_limits<int32_t>::min() || truncated > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int64_t>(truncated);
}

// A numeric identifier as decimal text: whole numbers without a fraction.
std::optional<std::string> numberText(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[32];
    char* end;
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
    } else {
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    }
    return std::string(buffer, end);
}

}  // namespace

StateLine StateLine::build(const std::optional<NowPlayingInfo>& info, std::optional<bool> playing, double emittedAt) {
    StateLine state;
    JsonLine& line = state.head_;
    line.add("v", int64_t{1}).add("type", "state").add("emittedAt", emittedAt);
    if (playing) line.add("playing", *playing);
    if (!info) return state;
    auto title = info->nonEmptyString(MR::kTitle);
    if (!title) return state;

    line.add("title", *title);
    if (auto artist = info->nonEmptyString(MR::kArtist)) line.add("artist", *artist);
    if (auto album = info->nonEmptyString(MR::kAlbum)) line.add("album", *album);
    if (auto duration = info->finiteNumber(MR::kDuration)) line.add("duration", *duration);
    if (auto elapsed = info->finiteNumber(MR::kElapsedTime)) line.add("elapsed", *elapsed);
    if (auto rate = info->finiteNumber(MR::kPlaybackRate)) line.add("rate", *rate);
    if (const InfoValue* timestamp = info->find(MR::kTimestamp);
        timestamp && timestamp->kind == InfoValue::Kind::date && std::isfinite(timestamp->number))
        line.add("timestamp", timestamp->number);
    if (auto shuffle = modeNumber(*info, MR::kShuffleMode)) line.add("shuffle", *shuffle);
    if (auto repeat = modeNumber(*info, MR::kRepeatMode)) line.add("repeat", *repeat);

    // The content-item identifier wins whenever it is present, whatever its kind.
    const InfoValue* identifier = info->find(MR::kContentItemIdentifier);
    if (!identifier) identifier = info->find(MR::kUniqueIdentifier);
    if (identifier) {
        if (identifier->kind == InfoValue::Kind::string) {
            line.add("trackId", identifier->text);
        } else if (identifier->kind == InfoValue::Kind::number) {
            if (auto text = numberText(identifier->number)) line.add("trackId", *text);
        }
    }

    const InfoValue* artwork = info->find(MR::kArtworkData);
    if (artwork && artwork->kind == InfoValue::Kind::data && artwork->bytes && !artwork->bytes->empty() &&
        artwork->bytes->size() <= ArtworkSupport::kMaxArtworkBytes) {
        state.artwork_ = StateArtwork{ArtworkSupport::identity(*artwork->bytes),
                                      info->nonEmptyString(MR::kArtworkMIMEType), artwork->bytes};
    }
    return state;
}

void StateLine::addPid(int32_t pid) {
    if (pid >= 1) tail_.add("pid", int64_t{pid});
}

void StateLine::addClient(const std::optional<std::string>& bundleId,
                          const std::optional<std::string>& parentBundleId) {
    if (bundleId && !bundleId->empty()) tail_.add("bundleId", *bundleId);
    if (parentBundleId && !parentBundleId->empty()) tail_.add("parentBundleId", *parentBundleId);
}

JsonLine StateLine::line(ArtworkKeys keys) const {
    JsonLine out = head_;
    if (artwork_ && keys != ArtworkKeys::none) {
        out.add("artworkHash", artwork_->identity);
        if (artwork_->mime) out.add("artworkMime", *artwork_->mime);
        if (keys == ArtworkKeys::withBytes) out.add("artwork", ArtworkSupport::base64(*artwork_->bytes));
    }
    for (const auto& field : tail_.fields()) {
        std::visit([&](const auto& value) { out.add(field.key, value); }, field.value);
    }
    return out;
}

#pragma once

// Re-encoding video and audio files for the shelf's media actions: a smaller
// HEVC copy of a video, its sound alone, or an animated GIF of its start.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

struct MediaInfo {
    double duration = 0;  // seconds; 0 when unknown
    bool hasVideo = false;  // cover pictures of audio files do not count
    bool hasAudio = false;
};

enum class MediaExport {
    compressedVideo,  // HEVC ("hvc1") within 1920 × 1080 (1080 × 1920 upright) and AAC, in a QuickTime movie
    audioOnly,  // AAC in an MPEG-4 audio file (.m4a)
    gif,  // animated GIF at 10 frames per second within 480 × 480, looping forever
};

struct MediaRequest {
    MediaExport kind = MediaExport::compressedVideo;
    std::filesystem::path source;
    // Created by the caller; its contents are replaced.
    std::filesystem::path destination;
    // The source's duration in seconds, from probe(): it bounds the run.
    double duration = 0;
    // For a GIF: the number of frames, the first one at 0 s.
    std::int64_t gifFrames = 0;
};

struct MediaProgress {
    double seconds = 0;  // of the source written so far
    std::int64_t frames = 0;  // video frames written so far
};

class MediaTranscoder {
public:
    enum class Outcome { done, failed, cancelled };

    static constexpr double kGifFramesPerSecond = 10;
    static constexpr double kGifMaxSeconds = 8;
    static constexpr int kGifBox = 480;

    virtual ~MediaTranscoder() = default;

    // None when the file is no media file, or once `cancelled` (may be
    // empty; asked from time to time) says yes.
    virtual std::optional<MediaInfo> probe(const std::filesystem::path& source,
                                           const std::function<bool()>& cancelled) = 0;
    // Runs one export to its end. `progress` is called from time to time on
    // another thread; `cancelled` is asked from time to time. A failed or
    // cancelled export may leave a partial destination for the caller to remove.
    virtual Outcome transcode(const MediaRequest& request, const std::function<void(const MediaProgress&)>& progress,
                              const std::function<bool()>& cancelled) = 0;
};

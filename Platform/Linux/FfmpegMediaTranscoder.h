#pragma once

// MediaTranscoder over the ffmpeg and ffprobe programs, run through
// BoundedProcessRunner.
//
// - Inputs and outputs are passed as absolute "file:" URLs, so no file name
//   is read as an option or a protocol.
// - An export may take 20 × the source's duration + 60 s; past that it is
//   stopped like a cancelled one and reported as failed.
// - Progress comes from ffmpeg's "-progress" file, read every 200 ms.
// - Cancelling stops ffmpeg (its process group, SIGTERM, then SIGKILL).
// - ffmpeg exits with 0 even when writing the file's end failed (a full disk
//   leaves a movie without its index): an export counts as done only when
//   ffprobe reads the stream it was for from the written file, and a GIF
//   is also whole up to its trailer (ffprobe reads a cut-off GIF).

#include "Platform/MediaTranscoder.h"

#include <string>
#include <vector>

class FfmpegMediaTranscoder final : public MediaTranscoder {
public:
    static constexpr double kProgressInterval = 0.2;

    explicit FfmpegMediaTranscoder(std::filesystem::path ffmpeg = "/usr/bin/ffmpeg",
                                   std::filesystem::path ffprobe = "/usr/bin/ffprobe");

    std::optional<MediaInfo> probe(const std::filesystem::path& source,
                                   const std::function<bool()>& cancelled) override;
    Outcome transcode(const MediaRequest& request, const std::function<void(const MediaProgress&)>& progress,
                      const std::function<bool()>& cancelled) override;

    // ffmpeg's arguments for a request, its progress written to `progressFile`.
    static std::vector<std::string> arguments(const MediaRequest& request, const std::filesystem::path& progressFile);
    // The time-out of an export of a source lasting `duration` seconds.
    static double timeoutFor(double duration);
    // The last complete figures of an ffmpeg progress file's text.
    static MediaProgress parseProgress(std::string_view text);
    // What ffprobe's JSON says of a file.
    static std::optional<MediaInfo> parseProbe(std::string_view json);
    // Whether the bytes are a whole GIF: its header, blocks that are all
    // complete, at least one picture, and the trailer as the very last byte.
    static bool isCompleteGif(std::string_view bytes);

private:
    // Whether the finished export's file holds what was asked for.
    bool wroteReadableFile(const MediaRequest& request, const std::function<bool()>& cancelled);

    std::filesystem::path ffmpeg_;
    std::filesystem::path ffprobe_;
};

#include "Platform/Linux/FfmpegMediaTranscoder.h"

#include "IslandCore/Foundation/JsonReadSupport.h"
#include "Platform/BoundedProcessRunner.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

std::string fileURL(const std::filesystem::path& path) {
    return "file:" + std::filesystem::absolute(path).lexically_normal().string();
}

std::string number(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

// Fits the picture into a box of `longSide` × `shortSide` turned the way the
// picture is (upright after rotation), never enlarging it, with even sides.
std::string fitVideoFilter(int longSide, int shortSide) {
    const std::string l = std::to_string(longSide), s = std::to_string(shortSide);
    return "scale=w='if(gte(iw,ih),min(" + l + ",iw),min(" + s + ",iw))':h='if(gte(iw,ih),min(" + s + ",ih),min(" + l +
           ",ih))':force_original_aspect_ratio=decrease:force_divisible_by=2";
}

std::string gifFilter() {
    const std::string box = std::to_string(MediaTranscoder::kGifBox);
    return "fps=10,scale=w='min(" + box + ",iw)':h='min(" + box +
           ",ih)':force_original_aspect_ratio=decrease:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse";
}

std::optional<double> parseDouble(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads the progress file every interval until stopped.
class ProgressPoller {
public:
    ProgressPoller(std::filesystem::path file, const std::function<void(const MediaProgress&)>& report)
        : file_(std::move(file)), report_(report), thread_([this] { loop(); }) {}
    ~ProgressPoller() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        const auto interval = std::chrono::duration<double>(FfmpegMediaTranscoder::kProgressInterval);
        while (!wake_.wait_for(lock, interval, [this] { return stopped_; })) {
            lock.unlock();
            std::ifstream in(file_);
            std::stringstream text;
            text << in.rdbuf();
            if (report_) report_(FfmpegMediaTranscoder::parseProgress(text.str()));
            lock.lock();
        }
    }

    std::filesystem::path file_;
    const std::function<void(const MediaProgress&)>& report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace

FfmpegMediaTranscoder::FfmpegMediaTranscoder(std::filesystem::path ffmpeg, std::filesystem::path ffprobe)
    : ffmpeg_(std::move(ffmpeg)), ffprobe_(std::move(ffprobe)) {}

double FfmpegMediaTranscoder::timeoutFor(double duration) {
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    return 20 * duration + 60;
}

std::vector<std::string> FfmpegMediaTranscoder::arguments(const MediaRequest& request,
                                                          const std::filesystem::path& progressFile) {
    std::vector<std::string> args{"-nostdin", "-hide_banner", "-loglevel",          "error",
                                  "-y",       "-progress",    fileURL(progressFile)};
    switch (request.kind) {
    case MediaExport::compressedVideo:
        args.insert(args.end(), {"-i",           fileURL(request.source),
                                 "-map",         "0:v:0",
                                 "-map",         "0:a?",
                                 "-vf",          fitVideoFilter(1920, 1080),
                                 "-c:v",         "libx265",
                                 "-preset",      "fast",
                                 "-x265-params", "log-level=error",
                                 "-tag:v",       "hvc1",
                                 "-pix_fmt",     "yuv420p",
                                 "-c:a",         "aac",
                                 "-f",           "mov"});
        break;
    case MediaExport::audioOnly:
        args.insert(args.end(), {"-i", fileURL(request.source), "-map", "0:a:0", "-vn", "-c:a", "aac", "-f", "ipod"});
        break;
    case MediaExport::gif: {
        const auto frames = std::max<std::int64_t>(request.gifFrames, 1);
        const double seconds = static_cast<double>(frames) / kGifFramesPerSecond;
        args.insert(args.end(), {"-t", number(seconds), "-i", fileURL(request.source), "-map", "0:v:0", "-an", "-vf",
                                 gifFilter(), "-frames:v", std::to_string(frames), "-loop", "0", "-f", "gif"});
        break;
    }
    }
    args.push_back(fileURL(request.destination));
    return args;
}

MediaProgress FfmpegMediaTranscoder::parseProgress(std::string_view text) {
    // Blocks of key=value lines, each closed by "progress=continue" or "=end";
    // only closed blocks count.
    MediaProgress last, current;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;  // a line still being written
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "frame") {
            if (auto frames = parseDouble(value)) current.frames = static_cast<std::int64_t>(*frames);
        } else if (key == "out_time_us") {
            if (auto us = parseDouble(value); us && *us >= 0) current.seconds = *us / 1e6;
        } else if (key == "progress") {
            last = current;
        }
    }
    return last;
}

std::optional<MediaInfo> FfmpegMediaTranscoder::parseProbe(std::string_view json) {
    using namespace JsonReadSupport;
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto* streams = member(parsed, "streams");
    if (!streams || !streams->is_array() || streams->empty()) return std::nullopt;
    MediaInfo info;
    for (const auto& stream : *streams) {
        const auto* type = member(stream, "codec_type");
        const auto kind = type ? string(*type) : std::nullopt;
        if (kind == "audio") info.hasAudio = true;
        if (kind == "video") {
            const auto* disposition = member(stream, "disposition");
            const auto* attached = disposition ? member(*disposition, "attached_pic") : nullptr;
            if (!(attached && integer(*attached) == 1)) info.hasVideo = true;
        }
    }
    if (const auto* format = member(parsed, "format"))
        if (const auto* duration = member(*format, "duration"))
            if (auto text = string(*duration))
                if (auto seconds = parseDouble(*text); seconds && *seconds > 0) info.duration = *seconds;
    return info;
}

std::optional<MediaInfo> FfmpegMediaTranscoder::probe(const std::filesystem::path& source,
                                                      const std::function<bool()>& cancelled) {
    BoundedProcessRunner::Request request;
    request.executable = ffprobe_;
    request.arguments = {
        "-v",           "error",         "-print_format",
        "json",         "-show_entries", "format=duration:stream=codec_type:stream_disposition=attached_pic",
        fileURL(source)};
    request.timeout = 30;
    request.outputLimit = 1 << 20;
    request.cancelled = cancelled;
    const auto output = BoundedProcessRunner::runBlocking(request);
    if (output.status != 0 || output.timedOut || output.truncated || output.cancelled) return std::nullopt;
    return parseProbe(output.stdout);
}

MediaTranscoder::Outcome FfmpegMediaTranscoder::transcode(const MediaRequest& request,
                                                          const std::function<void(const MediaProgress&)>& progress,
                                                          const std::function<bool()>& cancelled) {
    std::string progressPattern = (std::filesystem::temp_directory_path() / "korvid-ffmpeg-XXXXXX").string();
    const int progressFd = ::mkstemp(progressPattern.data());
    if (progressFd < 0) return Outcome::failed;
    ::close(progressFd);
    const std::filesystem::path progressFile = progressPattern;

    BoundedProcessRunner::Request run;
    run.executable = ffmpeg_;
    run.arguments = arguments(request, progressFile);
    run.timeout = timeoutFor(request.duration);
    run.outputLimit = 1 << 16;
    run.cancelled = cancelled;
    BoundedProcessRunner::Output output;
    {
        ProgressPoller poller(progressFile, progress);
        output = BoundedProcessRunner::runBlocking(run);
    }
    std::error_code ignored;
    std::filesystem::remove(progressFile, ignored);

    if (output.cancelled) return Outcome::cancelled;
    if (output.status != 0 || output.timedOut) return Outcome::failed;
    if (wroteReadableFile(request, cancelled)) return Outcome::done;
    return cancelled && cancelled() ? Outcome::cancelled : Outcome::failed;
}

bool FfmpegMediaTranscoder::wroteReadableFile(const MediaRequest& request, const std::function<bool()>& cancelled) {
    const auto info = probe(request.destination, cancelled);
    if (!info) return false;
    switch (request.kind) {
    case MediaExport::compressedVideo: return info->hasVideo;
    case MediaExport::audioOnly: return info->hasAudio;
    case MediaExport::gif: {
        // ffprobe reads a GIF cut short: its blocks must all be there.
        std::ifstream in(request.destination, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return info->hasVideo && isCompleteGif(bytes);
    }
    }
    return false;
}

bool FfmpegMediaTranscoder::isCompleteGif(std::string_view bytes) {
    const auto byteAt = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // The size of a colour table whose presence and size a packed field gives.
    const auto colourTable = [](unsigned char packed) -> size_t {
        return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0;
    };
    if (bytes.size() < 13 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) return false;
    size_t at = 13 + colourTable(byteAt(10));
    // Data sub-blocks: a length byte and that many bytes, until a length of 0.
    const auto skipSubBlocks = [&]() {
        while (at < bytes.size()) {
            const size_t length = byteAt(at++);
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    bool picture = false;
    while (at < bytes.size()) {
        switch (byteAt(at)) {
        case 0x3B: return picture && at + 1 == bytes.size();  // the trailer
        case 0x21:  // an extension: its label, then its sub-blocks
            at += 2;
            if (!skipSubBlocks()) return false;
            break;
        case 0x2C:  // a picture: descriptor, colour table, code size, data
            if (at + 10 > bytes.size()) return false;
            at += 10 + colourTable(byteAt(at + 9)) + 1;
            if (!skipSubBlocks()) return false;
            picture = true;
            break;
        default: return false;
        }
    }
    return false;
}

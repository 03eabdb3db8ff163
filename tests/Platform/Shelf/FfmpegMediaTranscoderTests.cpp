// The ffmpeg media backend on clips that ffmpeg's lavfi sources make:
// probing, the three exports, progress, cancelling, and the progress and
// probe texts it reads.

#include "Platform/Linux/FfmpegMediaTranscoder.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace FfmpegMediaTranscoderTests {

namespace {

using namespace ShelfFixtures;
using ShelfFixtures::TempFolder;
using Outcome = MediaTranscoder::Outcome;

// gifsicle's summary of a GIF.
std::string gifInfo(const fs::path& path) { return runTool({"/usr/bin/gifsicle", "--info", path.string()}).output; }

class FfmpegMediaTranscoderTest : public ::testing::Test {
protected:
    MediaRequest request(MediaExport kind, const fs::path& source, const std::string& name, double duration,
                         std::int64_t gifFrames = 0) {
        MediaRequest r{kind, source, folder / name, duration, gifFrames};
        writeFile(r.destination, "");
        return r;
    }
    TempFolder folder;
    FfmpegMediaTranscoder transcoder;
    std::function<void(const MediaProgress&)> noProgress;
    std::function<bool()> never = [] { return false; };
};

TEST_F(FfmpegMediaTranscoderTest, ProbeTellsSoundFromSilence) {
    writeClip(folder / "sound.mp4", {.seconds = 2});
    writeClip(folder / "silent.mp4", {.seconds = 2, .sound = false});
    writeFile(folder / "notes.mp4", "text\n");

    auto sound = transcoder.probe(folder / "sound.mp4", never);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->hasVideo);
    EXPECT_TRUE(sound->hasAudio);
    EXPECT_NEAR(sound->duration, 2.0, 0.1);
    auto silent = transcoder.probe(folder / "silent.mp4", never);
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->hasAudio);
    EXPECT_FALSE(transcoder.probe(folder / "notes.mp4", never));
    EXPECT_FALSE(transcoder.probe(folder / "-missing.mp4", never));
}

TEST_F(FfmpegMediaTranscoderTest, AudioAndCompressedVideo) {
    const auto clip = folder / "-clip.mp4";  // a name like an option stays a name
    writeClip(clip, {.seconds = 0.2, .width = 2000, .height = 500});

    auto audio = request(MediaExport::audioOnly, clip, "Clip.m4a", 0.2);
    ASSERT_EQ(transcoder.transcode(audio, noProgress, never), Outcome::done);
    auto probed = probeStreams(audio.destination);
    ASSERT_EQ(probed["streams"].size(), 1u);
    EXPECT_EQ(probed["streams"][0]["codec_name"], "aac");

    auto video = request(MediaExport::compressedVideo, clip, "Clip (compressed).mov", 0.2);
    ASSERT_EQ(transcoder.transcode(video, noProgress, never), Outcome::done);
    probed = probeStreams(video.destination);
    ASSERT_EQ(probed["streams"].size(), 2u);
    EXPECT_EQ(probed["streams"][0]["codec_name"], "hevc");
    EXPECT_EQ(probed["streams"][0]["codec_tag_string"], "hvc1");
    EXPECT_EQ(probed["streams"][0]["width"], 1920);
    EXPECT_EQ(probed["streams"][0]["height"], 480);
    EXPECT_EQ(probed["streams"][1]["codec_name"], "aac");
    EXPECT_NE(probed["format"]["format_name"].get<std::string>().find("mov"), std::string::npos);
}

TEST_F(FfmpegMediaTranscoderTest, GifFramesDelayAndLoop) {
    struct Case {
        double seconds;
        std::int64_t frames;
    };
    for (const Case& c : {Case{3, 30}, Case{20, 80}}) {
        const auto clip = folder / ("clip" + std::to_string(c.frames) + ".mp4");
        writeClip(clip, {.seconds = c.seconds, .width = 160, .height = 120, .sound = false});
        auto gif = request(MediaExport::gif, clip, "clip" + std::to_string(c.frames) + ".gif", c.seconds, c.frames);
        ASSERT_EQ(transcoder.transcode(gif, noProgress, never), Outcome::done);
        const auto info = gifInfo(gif.destination);
        EXPECT_NE(info.find(std::to_string(c.frames) + " images"), std::string::npos) << info;
        EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
        EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << info;
        EXPECT_EQ(info.find("delay 0.0"), std::string::npos) << info;
    }
}

TEST_F(FfmpegMediaTranscoderTest, AGifIsWholeOnlyUpToItsTrailer) {
    const auto clip = folder / "clip.mp4";
    writeClip(clip, {.seconds = 0.5, .width = 160, .height = 120, .sound = false});
    auto gif = request(MediaExport::gif, clip, "clip.gif", 0.5, 5);
    ASSERT_EQ(transcoder.transcode(gif, noProgress, never), Outcome::done);
    const std::string whole = readFile(gif.destination);
    EXPECT_TRUE(FfmpegMediaTranscoder::isCompleteGif(whole));
    // Cut anywhere, also right after a byte that looks like the trailer.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        if (FfmpegMediaTranscoder::isCompleteGif(std::string_view(whole).substr(0, cut)))
            ADD_FAILURE() << "cut at " << cut;
    EXPECT_FALSE(FfmpegMediaTranscoder::isCompleteGif(whole + "junk"));
    EXPECT_FALSE(FfmpegMediaTranscoder::isCompleteGif("GIF89a"));
}

TEST_F(FfmpegMediaTranscoderTest, PortraitGifIsUprightWithinTheBox) {
    // Stored landscape with a dark left half, shown turned a quarter clockwise.
    const auto clip = folder / "portrait.mov";
    writeClip(clip, {.seconds = 0.5, .width = 640, .height = 360, .sound = false, .rotate = 90, .halves = true});
    auto gif = request(MediaExport::gif, clip, "portrait.gif", 0.5, 5);
    ASSERT_EQ(transcoder.transcode(gif, noProgress, never), Outcome::done);
    EXPECT_EQ(imageSize(gif.destination), std::make_pair(270, 480));
    const double top = firstBandAt(gif.destination, 135, 60);
    const double bottom = firstBandAt(gif.destination, 135, 420);
    EXPECT_LT(top, 64);
    EXPECT_GT(bottom, 192);
}

TEST_F(FfmpegMediaTranscoderTest, CancelStopsFfmpegAfterProgress) {
    const auto clip = folder / "long.mp4";
    writeClip(clip, {.seconds = 30, .width = 640, .height = 360});
    auto video = request(MediaExport::compressedVideo, clip, "long.mov", 30);
    std::atomic<double> seconds{0};
    std::function<void(const MediaProgress&)> progress = [&](const MediaProgress& p) { seconds = p.seconds; };
    std::function<bool()> cancelled = [&] { return seconds.load() > 0; };
    EXPECT_EQ(transcoder.transcode(video, progress, cancelled), Outcome::cancelled);
    EXPECT_GT(seconds.load(), 0);
    EXPECT_EQ(childrenNamed("ffmpeg"), 0);
}

TEST_F(FfmpegMediaTranscoderTest, CancelStopsFfprobeWaitingOnAPipe) {
    // A named pipe nobody writes: ffprobe waits to open it until it is stopped.
    ASSERT_EQ(::mkfifo((folder / "stream.mp4").c_str(), 0600), 0);
    std::atomic<int> asked{0};
    std::function<bool()> cancelled = [&] {
        ++asked;
        return childrenNamed("ffprobe") > 0;
    };
    EXPECT_FALSE(transcoder.probe(folder / "stream.mp4", cancelled));
    EXPECT_GT(asked.load(), 0);
    EXPECT_EQ(childrenNamed("ffprobe"), 0);
}

TEST(FfmpegMediaTranscoderTexts, ProgressCountsClosedBlocksOnly) {
    struct Case {
        const char* text;
        double seconds;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"frame=12\nout_time_us=400000\nprogress=continue\n", 0.4, 12},
        {"frame=12\nout_time_us=400000\nprogress=continue\nframe=30\nout_time_us=1000000\n", 0.4, 12},
        {"frame=12\nout_time_us=400000\nprogress=continue\nframe=30\nout_time_us=N/A\nprogress=end\n", 0.4, 30},
        {"frame=3\nout_time_us=-5\nprogress=continue\n", 0, 3},
        {"frame=7\nout_time_us=700000\nprogress=cont", 0, 0},
    };
    for (const auto& c : cases) {
        auto p = FfmpegMediaTranscoder::parseProgress(c.text);
        EXPECT_DOUBLE_EQ(p.seconds, c.seconds) << c.text;
        EXPECT_EQ(p.frames, c.frames) << c.text;
    }
}

TEST(FfmpegMediaTranscoderTexts, ProbeIgnoresCoverPictures) {
    auto info = FfmpegMediaTranscoder::parseProbe(R"({"streams":[{"codec_type":"audio"},
        {"codec_type":"video","disposition":{"attached_pic":1}}],"format":{"duration":"12.5"}})");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_FALSE(info->hasVideo);
    EXPECT_DOUBLE_EQ(info->duration, 12.5);
    EXPECT_FALSE(FfmpegMediaTranscoder::parseProbe(R"({"streams":[],"format":{}})"));
    EXPECT_FALSE(FfmpegMediaTranscoder::parseProbe("not json"));
    EXPECT_DOUBLE_EQ(FfmpegMediaTranscoder::parseProbe(R"({"streams":[{"codec_type":"video"}]})")->duration, 0);
}

}  // namespace

}  // namespace FfmpegMediaTranscoderTests

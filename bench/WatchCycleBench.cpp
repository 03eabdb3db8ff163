// One pass of the region-watch loop over N watches (1, 4, 8), measured in
// process CPU time, with the real Tesseract and Fakes for the window list
// and capture:
//   TextChanged    a 300 × 40 label whose pixels change every pass (read again)
//   TextUnchanged  the same label unchanged (the last text is reused)
//   Pixels         a 400 × 24 progress bar for the bar rule
// "per_sample" is the CPU time of one watch's sample.
//
//   build/bench/bench/watchCycleBench --benchmark_counters_tabular=true

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeWindowCapture.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

RasterImage drawn(int width, int height, const std::function<void(QPainter&)>& draw) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    RasterImage raster{width, height, 4, {}};
    raster.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(raster.pixels.data() + static_cast<std::size_t>(y) * width * 4, image.constScanLine(y),
                    static_cast<std::size_t>(width) * 4);
    return raster;
}

RasterImage label(const QString& text) {
    return drawn(300, 40, [&](QPainter& p) {
        QFont font("DejaVu Sans");
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(6, 0, 288, 40), Qt::AlignVCenter | Qt::AlignLeft, text);
    });
}

RasterImage bar(double fill) {
    return drawn(400, 24, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 400, 24), QColor(210, 210, 210));
        p.fillRect(QRect(0, 0, static_cast<int>(400 * fill), 24), QColor(40, 120, 230));
    });
}

enum class Kind { textChanged, textUnchanged, pixels };

void pass(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("korvid-watch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(support);
    VirtualMainQueue queue;
    LiveActivityCenter center(queue);
    FakeWindowList windows;
    FakeWindowCapture capture;
    FakeWorkspace workspace;
    FakeSoundPlayer sounds;
    TesseractTextRecognizer recognizer("en_US.UTF-8");
    PlatformWatchScreen screen(windows, capture, recognizer, workspace);

    const RasterImage labels[2] = {label("Build running 41%"), label("Build running 42%")};
    const RasterImage bars[2] = {bar(0.41), bar(0.42)};
    std::vector<WindowInfo> infos;
    for (int i = 0; i < count; ++i) {
        WindowInfo info;
        info.sample.id = static_cast<std::uint64_t>(i + 1);
        info.title = "Window " + std::to_string(i);
        info.windowClass = "app";
        info.sample.bounds = kind == Kind::pixels ? Rect(0, 0, 400, 24) : Rect(0, 0, 300, 40);
        infos.push_back(info);
    }
    windows.setAllWindows(infos);

    WatchService::Backends backends{
        .queue = queue, .activities = center, .screen = screen, .sounds = sounds, .workspace = workspace};
    backends.screenCaptureAllowed = [] { return true; };
    backends.supportFolder = support;
    backends.background = [](std::function<void()> job) { job(); };
    WatchService service(std::move(backends));
    for (int i = 0; i < count; ++i) {
        RegionWatch watch;
        watch.id.bytes[0] = static_cast<std::uint8_t>(i + 1);
        watch.name = "Watch";
        watch.appBundleID = "app";
        watch.windowID = static_cast<std::uint32_t>(i + 1);
        watch.windowTitle = infos[static_cast<std::size_t>(i)].title;
        watch.region = Rect(0, 0, 1, 1);
        watch.rule = kind == Kind::pixels ? WatchRule::progressBar(0.99) : WatchRule::textAppears("done");
        service.add(watch);
    }
    int turn = 0;
    const auto paint = [&] {
        for (int i = 0; i < count; ++i)
            capture.setPicture(
                static_cast<std::uint64_t>(i + 1),
                kind == Kind::pixels ? bars[turn % 2] : labels[kind == Kind::textChanged ? turn % 2 : 0]);
        ++turn;
    };
    paint();
    service.setActive(true);
    queue.advance(1.5);  // the first pass reads every label once

    for (auto _ : state) {
        state.PauseTiming();
        paint();
        state.ResumeTiming();
        queue.advance(1.5);
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    service.setActive(false);
    std::filesystem::remove_all(support);
}

void TextChanged(benchmark::State& state) { pass(state, Kind::textChanged); }
void TextUnchanged(benchmark::State& state) { pass(state, Kind::textUnchanged); }
void Pixels(benchmark::State& state) { pass(state, Kind::pixels); }

BENCHMARK(TextChanged)->Arg(1)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextUnchanged)->Arg(1)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels)->Arg(1)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Speed of the shelf's heaviest actions, run through the real engines:
//
//   ShelfEngineBench prepare <folder>   writes the inputs: 100 photos of
//                                       4000 × 3000 (JPEG), a PDF of 200
//                                       pages, a 10 s 1080p clip with sound
//   ShelfEngineBench resize <folder>    "resize.1600" over the 100 photos
//   ShelfEngineBench split <folder>     "pdf.split" of the 200-page PDF
//   ShelfEngineBench compress <folder>  "video.compress" of the clip
//
// Each run prints its wall time; bench/shelf-engines.sh runs them under
// /usr/bin/time for the peak resident memory of each.

#include "Platform/Linux/FfmpegMediaTranscoder.h"
#include "Services/Shelf/ShelfEngine.h"

#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"
#include "Platform/Linux/Engines/LibarchiveExtractor.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/Engines/VipsImageCodec.h"

#include <cairo-pdf.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 100;
constexpr int kPages = 200;

int fail(const std::string& message) {
    std::cerr << "ShelfEngineBench: " << message << "\n";
    return 1;
}

bool run(const std::vector<std::string>& argv) {
    ChildProcessOptions options;
    options.executable = argv.at(0);
    options.arguments.assign(argv.begin() + 1, argv.end());
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    return child && child->reap() == 0;
}

// A photo-like picture: smooth colour gradients with sensor-like grain.
bool writePhoto(const fs::path& path, int seed) {
    VipsImage* xyz = nullptr;
    VipsImage* noise = nullptr;
    VipsImage* mixed = nullptr;
    VipsImage* srgb = nullptr;
    bool ok = vips_xyz(&xyz, 4000, 3000, nullptr) == 0;
    double scale[] = {255.0 / 4000, 255.0 / 3000};
    double offset[] = {static_cast<double>(seed % 50), 30};
    VipsImage* gradient = nullptr;
    ok = ok && vips_linear(xyz, &gradient, scale, offset, 2, nullptr) == 0;
    VipsImage* third = nullptr;
    ok = ok && vips_extract_band(gradient, &third, 0, nullptr) == 0;
    VipsImage* bands[3] = {gradient, third, nullptr};
    VipsImage* rgb = nullptr;
    ok = ok && vips_bandjoin(bands, &rgb, 2, nullptr) == 0;
    ok = ok && vips_gaussnoise(&noise, 4000, 3000, "sigma", 6.0, "mean", 0.0, "seed", seed, nullptr) == 0;
    ok = ok && vips_add(rgb, noise, &mixed, nullptr) == 0;
    VipsImage* bytes = nullptr;
    ok = ok && vips_cast(mixed, &bytes, VIPS_FORMAT_UCHAR, nullptr) == 0;
    ok = ok && vips_copy(bytes, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0;
    ok = ok && vips_jpegsave(srgb, path.c_str(), "Q", 90, nullptr) == 0;
    for (VipsImage* image : {xyz, gradient, third, rgb, noise, mixed, bytes, srgb})
        if (image) g_object_unref(image);
    return ok;
}

bool writePdf(const fs::path& path) {
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(pdf);
    for (int page = 1; page <= kPages; ++page) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        for (int line = 0; line < 50; ++line) {
            cairo_move_to(cr, 50, 60 + line * 14);
            cairo_show_text(cr, ("Page " + std::to_string(page) + ", line " + std::to_string(line + 1) +
                                 ": the quick brown fox jumps over the lazy dog")
                                    .c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
}

int prepare(const fs::path& folder) {
    fs::create_directories(folder / "photos");
    for (int i = 0; i < kPhotos; ++i) {
        const auto path = folder / "photos" / ("photo" + std::to_string(i) + ".jpg");
        if (!fs::exists(path) && !writePhoto(path, i)) return fail("cannot write " + path.string());
    }
    if (!fs::exists(folder / "Report.pdf") && !writePdf(folder / "Report.pdf")) return fail("cannot write the PDF");
    if (!fs::exists(folder / "Clip.mp4") && !run({"/usr/bin/ffmpeg",
                                                  "-nostdin",
                                                  "-loglevel",
                                                  "error",
                                                  "-y",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "testsrc2=size=1920x1080:rate=30:duration=10",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "sine=frequency=440:duration=10",
                                                  "-c:v",
                                                  "libx264",
                                                  "-preset",
                                                  "veryfast",
                                                  "-pix_fmt",
                                                  "yuv420p",
                                                  "-c:a",
                                                  "aac",
                                                  "file:" + (folder / "Clip.mp4").string()}))
        return fail("cannot write the clip");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: ShelfEngineBench prepare|resize|split|compress <folder>");
    if (VIPS_INIT(argv[0]) != 0) return fail("libvips did not start");
    const std::string mode = argv[1];
    const fs::path folder = fs::absolute(argv[2]);
    if (mode == "prepare") return prepare(folder);

    const fs::path output = folder / ("out-" + mode);
    fs::remove_all(output);
    VirtualMainQueue queue;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    VipsImageCodec images;
    TesseractTextRecognizer recognizer;
    GrabCutSubjectMasker subjects;
    PopplerQpdfDocuments pdfs;
    FfmpegMediaTranscoder media;
    LibarchiveExtractor archives;
    ShelfEngine engine({queue, pasteboard, workspace, images, recognizer, subjects, pdfs, media, archives, output});

    ShelfActionInput input;
    std::size_t units = 1;
    const auto started = std::chrono::steady_clock::now();
    ShelfEngine::Results results;
    try {
        if (mode == "resize") {
            for (int i = 0; i < kPhotos; ++i)
                input.files.push_back(folder / "photos" / ("photo" + std::to_string(i) + ".jpg"));
            units = input.files.size();
            results = engine.recipe(input, {ShelfRecipeStep::resize(1600)}, "(1600 px)");
        } else if (mode == "split") {
            input.files = {folder / "Report.pdf"};
            units = kPages;
            results = engine.splitPDFs(input);
        } else if (mode == "compress") {
            input.files = {folder / "Clip.mp4"};
            results = engine.exportMedia(input, MediaExport::compressedVideo, "mov", "(compressed)");
        } else {
            return fail("unknown mode " + mode);
        }
    } catch (const std::exception& error) {
        return fail(mode + " failed: " + error.what());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto* files = std::get_if<ShelfActionResult::Files>(&results.at(0).value);
    std::printf("%s: %zu outputs in %.2f s (%.1f ms per input)\n", mode.c_str(), files ? files->urls.size() : 0,
                seconds, 1000 * seconds / static_cast<double>(units));
    return 0;
}

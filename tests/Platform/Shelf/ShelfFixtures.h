#pragma once

// Files for the shelf engine tests, made by the tests themselves: pictures
// (libvips), photos with EXIF (exiftool), PDFs (cairo's PDF surface) and
// clips (ffmpeg's lavfi sources), plus a runner for the command-line tools
// that inspect the results. Header-only, shared by the Platform and Services
// test programs.

#include "Platform/Linux/ChildProcess.h"
#include "Platform/RasterImage.h"

#include <archive.h>
#include <archive_entry.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <csignal>
#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace ShelfFixtures {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvid-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

struct ToolResult {
    int status = -1;
    std::string output;  // standard output (standard error goes to /dev/null)
};

// Runs a program to its end, its output collected.
inline ToolResult runTool(const std::vector<std::string>& argv, std::optional<fs::path> cwd = std::nullopt,
                          std::map<std::string, std::string> environment = {}) {
    ChildProcessOptions options;
    options.environment = std::move(environment);
    options.executable = argv.at(0);
    options.arguments.assign(argv.begin() + 1, argv.end());
    options.currentDirectory = std::move(cwd);
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return {};
    ToolResult result;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(child->output().get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {  // the pipe is non-blocking
            pollfd wait{child->output().get(), POLLIN, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        if (got <= 0) break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    result.status = child->reap();
    return result;
}

// While it lives, no file this process or a program it starts writes can
// grow beyond `bytes`: the write past it fails with EFBIG, as on a full disk.
// This process ignores SIGXFSZ meanwhile, so its own writes see the error;
// programs it starts get the signal's default back and are ended by it
// (ignoringFileSizeSignal() makes one that sees the error instead).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // A script in `folder` that runs `program` with SIGXFSZ ignored.
    static fs::path ignoringFileSizeSignal(const fs::path& folder, const fs::path& program) {
        const fs::path script = folder / ("xfsz-" + program.filename().string());
        std::ofstream(script) << "#!/bin/sh\ntrap '' XFSZ\nexec " << program.string() << " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// Children of this process whose command name is `name`.
inline int childrenNamed(const std::string& name) {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, comm, state;
        long parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == ::getpid() && comm == "(" + name + ")") ++count;
    }
    if (proc) ::closedir(proc);
    return count;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, std::string_view contents) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

inline void initialiseVips() {
    static bool done = [] {
        if (VIPS_INIT("korvid-tests") != 0) vips_error_clear();
        vips_cache_set_max(0);
        return true;
    }();
    (void)done;
}

inline void failWithVipsError(VipsImage* image) {
    if (image) g_object_unref(image);
    std::string message = vips_error_buffer();
    vips_error_clear();
    throw std::runtime_error("vips: " + message);
}

// Saves `image` by the extension of `path` and drops it.
inline void saveAndUnref(VipsImage* image, const fs::path& path) {
    if (vips_image_write_to_file(image, path.c_str(), nullptr) != 0) failWithVipsError(image);
    g_object_unref(image);
}

// A picture of one flat colour (RGB), saved by the extension.
inline void writeFlatImage(const fs::path& path, int width, int height, std::initializer_list<double> rgb) {
    initialiseVips();
    VipsImage* black = nullptr;
    if (vips_black(&black, width, height, "bands", 3, nullptr) != 0) failWithVipsError(black);
    std::vector<double> ones(3, 1.0), colour(rgb);
    VipsImage* coloured = nullptr;
    if (vips_linear(black, &coloured, ones.data(), colour.data(), 3, "uchar", TRUE, nullptr) != 0)
        failWithVipsError(black);
    g_object_unref(black);
    VipsImage* srgb = nullptr;
    if (vips_copy(coloured, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        failWithVipsError(coloured);
    g_object_unref(coloured);
    saveAndUnref(srgb, path);
}

// A wide picture whose left half is dark and right half light, so that its
// orientation can be read back from the pixels.
inline void writeHalvesImage(const fs::path& path, int width, int height) {
    initialiseVips();
    VipsImage* ramp = nullptr;  // x coordinate as a band
    if (vips_xyz(&ramp, width, height, nullptr) != 0) failWithVipsError(ramp);
    VipsImage* x = nullptr;
    if (vips_extract_band(ramp, &x, 0, nullptr) != 0) failWithVipsError(ramp);
    g_object_unref(ramp);
    VipsImage* right = nullptr;  // 255 where x >= width / 2, else 0
    if (vips_relational_const1(x, &right, VIPS_OPERATION_RELATIONAL_MOREEQ, width / 2.0, nullptr) != 0)
        failWithVipsError(x);
    g_object_unref(x);
    VipsImage* rgb = nullptr;
    VipsImage* bands[3] = {right, right, right};
    if (vips_bandjoin(bands, &rgb, 3, nullptr) != 0) failWithVipsError(right);
    g_object_unref(right);
    VipsImage* srgb = nullptr;
    if (vips_copy(rgb, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0) failWithVipsError(rgb);
    g_object_unref(rgb);
    saveAndUnref(srgb, path);
}

// Black text on white, rendered by vips_text with a white margin; `text`
// may be empty for a blank picture of the same kind.
inline void writeTextImage(const fs::path& path, const std::string& text, int width = 900, int height = 160) {
    initialiseVips();
    VipsImage* canvas = nullptr;
    if (vips_black(&canvas, width, height, nullptr) != 0) failWithVipsError(canvas);
    if (!text.empty()) {
        VipsImage* glyphs = nullptr;
        if (vips_text(&glyphs, text.c_str(), "font", "DejaVu Sans 40", "dpi", 72, nullptr) != 0)
            failWithVipsError(canvas);
        VipsImage* placed = nullptr;
        if (vips_insert(canvas, glyphs, &placed, 40, 50, nullptr) != 0) failWithVipsError(glyphs);
        g_object_unref(glyphs);
        g_object_unref(canvas);
        canvas = placed;
    }
    VipsImage* inverted = nullptr;  // text white on black becomes black on white
    if (vips_invert(canvas, &inverted, nullptr) != 0) failWithVipsError(canvas);
    g_object_unref(canvas);
    VipsImage* grey = nullptr;
    if (vips_copy(inverted, &grey, "interpretation", VIPS_INTERPRETATION_B_W, nullptr) != 0)
        failWithVipsError(inverted);
    g_object_unref(inverted);
    saveAndUnref(grey, path);
}

// Width and height of an image file, or (0, 0).
inline std::pair<int, int> imageSize(const fs::path& path) {
    initialiseVips();
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        vips_error_clear();
        return {0, 0};
    }
    std::pair<int, int> size{vips_image_get_width(image), vips_image_get_height(image)};
    g_object_unref(image);
    return size;
}

// The first band's value of one pixel of an image file (of its first frame).
inline double firstBandAt(const fs::path& path, int x, int y) {
    initialiseVips();
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) failWithVipsError(nullptr);
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(image, &values, &count, x, y, nullptr) != 0) failWithVipsError(image);
    const double value = values[0];
    g_free(values);
    g_object_unref(image);
    return value;
}

// The loader class vips picks for a file ("VipsForeignLoadJpegFile", ...).
inline std::string imageLoader(const fs::path& path) {
    initialiseVips();
    const char* loader = vips_foreign_find_load(path.c_str());
    if (!loader) {
        vips_error_clear();
        return {};
    }
    return loader;
}

// exiftool's numeric values of the given tags that the file has, by tag name.
inline std::map<std::string, std::string> exifTags(const fs::path& path, const std::vector<std::string>& tags) {
    std::vector<std::string> argv{"/usr/bin/exiftool", "-j", "-n"};
    for (const auto& tag : tags) argv.push_back("-" + tag);
    argv.push_back(path.string());
    auto parsed = nlohmann::json::parse(runTool(argv).output, nullptr, false);
    std::map<std::string, std::string> values;
    if (!parsed.is_array() || parsed.empty()) return values;
    for (const auto& tag : tags) {
        if (!parsed[0].contains(tag)) continue;
        const auto& value = parsed[0][tag];
        values[tag] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}

// A photo as cameras store it: its pixels sideways and Orientation 6, with a
// camera make and a GPS position.
inline void writeSidewaysPhoto(const fs::path& path, int storedWidth, int storedHeight) {
    writeHalvesImage(path, storedWidth, storedHeight);
    auto r = runTool({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Orientation#=6", "-Make=Korvid Camera",
                      "-GPSLatitude=48.137", "-GPSLatitudeRef=N", "-GPSLongitude=11.575", "-GPSLongitudeRef=E",
                      path.string()});
    if (r.status != 0) throw std::runtime_error("exiftool failed: " + r.output);
}

// A flat background with a filled circle in the middle, radius a third of
// the shorter side.
inline RasterImage circleImage(int width, int height, std::array<std::uint8_t, 3> background,
                               std::array<std::uint8_t, 3> circle) {
    RasterImage image{width, height, 3, {}};
    image.pixels.reserve(static_cast<size_t>(width) * height * 3);
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 3.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r;
            const auto& c = inside ? circle : background;
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
        }
    return image;
}

// Saves a raster by the extension of `path`.
inline void writeRaster(const fs::path& path, const RasterImage& raster) {
    initialiseVips();
    VipsImage* plain = vips_image_new_from_memory_copy(raster.pixels.data(), raster.pixels.size(), raster.width,
                                                       raster.height, raster.bands, VIPS_FORMAT_UCHAR);
    if (!plain) failWithVipsError(nullptr);
    VipsImage* typed = nullptr;
    const auto interpretation = raster.bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    if (vips_copy(plain, &typed, "interpretation", interpretation, nullptr) != 0) failWithVipsError(plain);
    g_object_unref(plain);
    saveAndUnref(typed, path);
}

struct ZipEntry {
    std::string name;
    std::string contents;
    std::optional<std::string> symlinkTarget = std::nullopt;  // a symbolic link instead of a file
};

// A ZIP archive with exactly these entries, names as given (also "../x" or
// absolute ones, which no well-behaved tool writes).
inline void writeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write " + path.string());
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        if (e.symlinkTarget) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.symlinkTarget->c_str());
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
        }
        archive_write_header(writer, entry);
        if (!e.symlinkTarget) archive_write_data(writer, e.contents.data(), e.contents.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// Every entry below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Clip {
    double seconds = 1;
    int width = 320;
    int height = 240;
    bool sound = true;
    // Degrees to turn the picture clockwise for showing it, stored as a phone
    // stores a portrait video (its display matrix).
    std::optional<int> rotate = std::nullopt;
    // A dark left half and a light right half instead of the test pattern.
    bool halves = false;
};

// A short H.264 clip (with AAC sound unless silent) from ffmpeg's lavfi sources.
inline void writeClip(const fs::path& path, const Clip& clip) {
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    const std::string duration = std::to_string(clip.seconds);
    const std::string picture = clip.halves ? "color=c=white:s=" + size + ":r=30:d=" + duration +
                                                  ",drawbox=x=0:y=0:w=" + std::to_string(clip.width / 2) +
                                                  ":h=" + std::to_string(clip.height) + ":color=black:t=fill"
                                            : "testsrc2=size=" + size + ":rate=30:duration=" + duration;
    std::vector<std::string> argv{"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f",
                                  "lavfi",           "-i",       picture};
    if (clip.sound) argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration});
    argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    if (clip.sound) argv.insert(argv.end(), {"-c:a", "aac"});
    const fs::path encoded = clip.rotate ? fs::path(path.string() + ".unrotated.mp4") : path;
    argv.push_back("file:" + encoded.string());
    if (runTool(argv).status != 0) throw std::runtime_error("ffmpeg could not write " + path.string());
    if (!clip.rotate) return;
    // ffmpeg 5.1 turns the "rotate" tag into a display matrix only when
    // copying streams; its angle counts anticlockwise.
    const auto copied = runTool({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i",
                                 "file:" + encoded.string(), "-c", "copy", "-metadata:s:v:0",
                                 "rotate=" + std::to_string((360 - *clip.rotate) % 360), "file:" + path.string()});
    fs::remove(encoded);
    if (copied.status != 0) throw std::runtime_error("ffmpeg could not rotate " + path.string());
}

// ffprobe's JSON of the streams and format of a file.
inline nlohmann::json probeStreams(const fs::path& path) {
    auto r = runTool({"/usr/bin/ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format",
                      "file:" + path.string()});
    return nlohmann::json::parse(r.output, nullptr, false);
}

struct PdfPage {
    std::string text;
    bool asImage = false;  // the text drawn into a picture: a page without a text layer
};

// A PDF of `pages`, each 300 × 200 points with its text in 24-point type.
inline void writePdf(const fs::path& path, const std::vector<PdfPage>& pages) {
    constexpr double kWidth = 300, kHeight = 200;
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    cairo_t* cr = cairo_create(pdf);
    for (const auto& page : pages) {
        const auto drawText = [&](cairo_t* target, double scale) {
            cairo_set_source_rgb(target, 1, 1, 1);
            cairo_paint(target);
            cairo_set_source_rgb(target, 0, 0, 0);
            cairo_select_font_face(target, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(target, 24 * scale);
            cairo_move_to(target, 20 * scale, 100 * scale);
            cairo_show_text(target, page.text.c_str());
        };
        if (page.asImage) {
            cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * kWidth, 2 * kHeight);
            cairo_t* painter = cairo_create(picture);
            drawText(painter, 2);
            cairo_destroy(painter);
            cairo_save(cr);
            cairo_scale(cr, 0.5, 0.5);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(picture);
        } else {
            drawText(cr, 1);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    if (!ok) throw std::runtime_error("cairo could not write " + path.string());
}

// PDF pages named by their text: "A1", "A2", ...
inline std::vector<PdfPage> numberedPages(const std::string& prefix, int count) {
    std::vector<PdfPage> pages;
    for (int i = 1; i <= count; ++i) pages.push_back({prefix + std::to_string(i)});
    return pages;
}

}  // namespace ShelfFixtures

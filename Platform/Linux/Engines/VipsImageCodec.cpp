#include "Platform/Linux/Engines/VipsImageCodec.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

struct Unref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
using Image = std::unique_ptr<VipsImage, Unref>;
using Source = std::unique_ptr<VipsSource, Unref>;
using Target = std::unique_ptr<VipsTarget, Unref>;

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("korvid") != 0) vips_error_clear();
        // Every call must see the file as it is now, and nothing should be
        // kept alive between calls.
        vips_cache_set_max(0);
    });
}

// Runs a vips call that fills `out`; clears the error buffer on failure.
template <typename Call>
Image make(Call&& call) {
    VipsImage* out = nullptr;
    if (call(&out) != 0) {
        if (out) g_object_unref(out);
        vips_error_clear();
        return nullptr;
    }
    return Image(out);
}

int boxFor(std::optional<std::int64_t> maxDimension) {
    if (!maxDimension || *maxDimension <= 0) return VIPS_MAX_COORD;
    return static_cast<int>(std::min<std::int64_t>(*maxDimension, VIPS_MAX_COORD));
}

// The first image of the file, upright, its longer side at most the box.
Image thumbnail(const std::filesystem::path& path, std::optional<std::int64_t> maxDimension, bool toSRGB) {
    initialise();
    Source source(vips_source_new_from_file(path.c_str()));
    if (!source) {
        vips_error_clear();
        return nullptr;
    }
    const int box = boxFor(maxDimension);
    return make([&](VipsImage** out) {
        if (toSRGB)
            return vips_thumbnail_source(source.get(), out, box, "height", box, "size", VIPS_SIZE_DOWN,
                                         "export_profile", "srgb", nullptr);
        return vips_thumbnail_source(source.get(), out, box, "height", box, "size", VIPS_SIZE_DOWN, nullptr);
    });
}

bool isMetadataDropped(std::string_view name) {
    return name == VIPS_META_ORIENTATION || name == VIPS_META_XMP_NAME || name.starts_with("exif-ifd0-");
}

void* collectDropped(VipsImage*, const char* name, GValue*, void* names) {
    if (isMetadataDropped(name)) static_cast<std::vector<std::string>*>(names)->emplace_back(name);
    return nullptr;
}

int qualityValue(double quality) { return static_cast<int>(std::clamp(std::lround(quality * 100.0), 1L, 100L)); }

bool hasAlpha(VipsImage* image) { return vips_image_hasalpha(image) != 0; }

Image flattenOnWhite(Image image) {
    if (!hasAlpha(image.get())) return image;
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    Image flat = make([&](VipsImage** out) { return vips_flatten(image.get(), out, "background", white, nullptr); });
    vips_area_unref(VIPS_AREA(white));
    return flat;
}

bool save(VipsImage* image, const ImageEncoding& encoding, const std::filesystem::path& destination) {
    Target target(vips_target_new_to_file(destination.c_str()));
    if (!target) {
        vips_error_clear();
        return false;
    }
    const gboolean strip = encoding.keepMetadata ? FALSE : TRUE;
    const bool hasQuality = encoding.quality && std::isfinite(*encoding.quality);
    int rc = -1;
    switch (encoding.format) {
    case ImageFormat::png: rc = vips_pngsave_target(image, target.get(), "strip", strip, nullptr); break;
    case ImageFormat::tiff:
        rc = vips_tiffsave_target(image, target.get(), "strip", strip, "compression",
                                  VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr);
        break;
    case ImageFormat::heic:
        rc = hasQuality ? vips_heifsave_target(image, target.get(), "strip", strip, "Q",
                                               qualityValue(*encoding.quality), nullptr)
                        : vips_heifsave_target(image, target.get(), "strip", strip, nullptr);
        break;
    case ImageFormat::jpeg: {
        Image flat = flattenOnWhite(Image(static_cast<VipsImage*>(g_object_ref(image))));
        if (!flat) return false;
        rc = hasQuality ? vips_jpegsave_target(flat.get(), target.get(), "strip", strip, "Q",
                                               qualityValue(*encoding.quality), nullptr)
                        : vips_jpegsave_target(flat.get(), target.get(), "strip", strip, nullptr);
        break;
    }
    }
    if (rc != 0) vips_error_clear();
    return rc == 0;
}

// An image over `raster`'s pixels, which must outlive it.
Image wrap(const RasterImage& raster) {
    if (!raster.isValid()) return nullptr;
    initialise();
    Image plain(vips_image_new_from_memory(raster.pixels.data(), raster.pixels.size(), raster.width, raster.height,
                                           raster.bands, VIPS_FORMAT_UCHAR));
    if (!plain) {
        vips_error_clear();
        return nullptr;
    }
    const VipsInterpretation interpretation = raster.bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    return make(
        [&](VipsImage** out) { return vips_copy(plain.get(), out, "interpretation", interpretation, nullptr); });
}

// While it lives, `image` and everything computed from it stop with an error
// soon after `cancelled` says yes: libvips reports its progress on `image`
// as the pixels are computed, and the answer sets its kill flag, which every
// step of the pipeline above it checks.
class KillWhenCancelled {
public:
    KillWhenCancelled(VipsImage* image, const std::function<bool()>& cancelled) : image_(image), cancelled_(cancelled) {
        if (!cancelled_) return;
        vips_image_set_progress(image_, TRUE);
        handler_ = g_signal_connect(image_, "eval", G_CALLBACK(onEval), this);
    }
    ~KillWhenCancelled() {
        if (handler_) g_signal_handler_disconnect(image_, handler_);
    }
    KillWhenCancelled(const KillWhenCancelled&) = delete;
    KillWhenCancelled& operator=(const KillWhenCancelled&) = delete;

    bool killed() const { return killed_; }

private:
    static void onEval(VipsImage* image, VipsProgress*, gpointer self) {
        auto* watch = static_cast<KillWhenCancelled*>(self);
        if (!watch->killed_ && watch->cancelled_()) {
            watch->killed_ = true;
            vips_image_set_kill(image, TRUE);
        }
    }

    VipsImage* image_;
    const std::function<bool()>& cancelled_;
    gulong handler_ = 0;
    std::atomic<bool> killed_{false};
};

}  // namespace

VipsImageCodec::VipsImageCodec() { initialise(); }

ImageCodec::Outcome VipsImageCodec::transcode(const std::filesystem::path& source,
                                              std::optional<std::int64_t> maxDimension, const ImageEncoding& encoding,
                                              const std::filesystem::path& destination,
                                              const std::function<bool()>& cancelled) {
    Image decoded = thumbnail(source, maxDimension, !encoding.keepMetadata);
    if (!decoded) return Outcome::unreadable;
    Image copy = make([&](VipsImage** out) { return vips_copy(decoded.get(), out, nullptr); });
    if (!copy) return Outcome::writeFailed;
    if (encoding.keepMetadata) {
        std::vector<std::string> dropped;
        vips_image_map(copy.get(), collectDropped, &dropped);
        for (const auto& name : dropped) vips_image_remove(copy.get(), name.c_str());
    }
    const KillWhenCancelled watch(copy.get(), cancelled);
    if (save(copy.get(), encoding, destination)) return Outcome::written;
    return watch.killed() ? Outcome::cancelled : Outcome::writeFailed;
}

std::optional<RasterImage> VipsImageCodec::decode(const std::filesystem::path& source,
                                                  std::optional<std::int64_t> maxDimension) {
    Image decoded = thumbnail(source, maxDimension, false);
    if (!decoded) return std::nullopt;
    const VipsInterpretation kind = vips_image_guess_interpretation(decoded.get());
    const bool grey = kind == VIPS_INTERPRETATION_B_W || kind == VIPS_INTERPRETATION_GREY16;
    Image converted = make([&](VipsImage** out) {
        return vips_colourspace(decoded.get(), out, grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!converted) return std::nullopt;
    if (vips_image_get_format(converted.get()) != VIPS_FORMAT_UCHAR) {
        converted = make([&](VipsImage** out) { return vips_cast(converted.get(), out, VIPS_FORMAT_UCHAR, nullptr); });
        if (!converted) return std::nullopt;
    }
    const int bands = std::min(vips_image_get_bands(converted.get()), grey ? 2 : 4);
    if (bands != vips_image_get_bands(converted.get())) {
        converted =
            make([&](VipsImage** out) { return vips_extract_band(converted.get(), out, 0, "n", bands, nullptr); });
        if (!converted) return std::nullopt;
    }
    size_t size = 0;
    void* memory = vips_image_write_to_memory(converted.get(), &size);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    RasterImage raster;
    raster.width = vips_image_get_width(converted.get());
    raster.height = vips_image_get_height(converted.get());
    raster.bands = bands;
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    raster.pixels.assign(bytes, bytes + size);
    g_free(memory);
    if (!raster.isValid()) return std::nullopt;
    return raster;
}

std::optional<std::string> VipsImageCodec::encodePNG(const RasterImage& image) {
    Image wrapped = wrap(image);
    if (!wrapped) return std::nullopt;
    void* buffer = nullptr;
    size_t length = 0;
    if (vips_pngsave_buffer(wrapped.get(), &buffer, &length, "strip", TRUE, nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

bool VipsImageCodec::writePNG(const RasterImage& image, const std::filesystem::path& destination) {
    Image wrapped = wrap(image);
    if (!wrapped) return false;
    ImageEncoding encoding;
    encoding.format = ImageFormat::png;
    encoding.keepMetadata = false;
    return save(wrapped.get(), encoding, destination);
}

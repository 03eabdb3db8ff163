#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
// Use qpdf's shared_ptr-based interfaces only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "Platform/CheckedFileOutput.h"

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;

// Where qpdf writes a PDF: the destination file, through checked writes and a
// checked close. qpdf's own file output does not report a write that fails
// when the file is closed (a full disk leaves a cut-off PDF behind it), so it
// never writes a file itself. Once `cancelled` says so, the next block ends
// the writing with an exception.
class CheckedPdfOutput final : public Pipeline {
public:
    CheckedPdfOutput(const std::filesystem::path& destination, const std::function<bool()>& cancelled)
        : Pipeline("checked file", nullptr), file_(destination), cancelled_(cancelled) {
        buffer_.reserve(kOutputBuffer);
    }

    void write(unsigned char const* data, size_t length) override {
        buffer_.append(reinterpret_cast<const char*>(data), length);
        if (buffer_.size() >= kOutputBuffer) flush();
    }
    void finish() override {}

    // Writes what is left and closes the file: whether the whole PDF is on disk.
    bool close() {
        try {
            flush();
        } catch (const std::exception&) {
            file_.close();
            return false;
        }
        return !file_.close();
    }

private:
    void flush() {
        if (cancelled_ && cancelled_()) throw std::runtime_error("cancelled");
        if (const auto error = file_.write(buffer_)) throw std::system_error(error);
        buffer_.clear();
    }

    CheckedFileOutput file_;
    const std::function<bool()>& cancelled_;
    std::string buffer_;
};

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::unique_ptr<QPDF> loadQpdf(const std::filesystem::path& path) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(path.c_str());
    return pdf;
}

bool write(QPDF& pdf, const std::filesystem::path& destination, const std::function<bool()>& cancelled = {}) {
    CheckedPdfOutput output(destination, cancelled);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&output);
    writer.write();
    return output.close();
}

class Document final : public PdfDocument {
public:
    Document(std::filesystem::path path, std::unique_ptr<poppler::document> document)
        : path_(std::move(path)), document_(std::move(document)) {}

    int pageCount() const override { return document_->pages(); }

    std::optional<std::string> pageText(int index) override {
        std::unique_ptr<poppler::page> page(pageAt(index));
        if (!page) return std::nullopt;
        const poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        return std::string(utf8.begin(), utf8.end());
    }

    std::optional<Size> pageSize(int index) override {
        std::unique_ptr<poppler::page> page(pageAt(index));
        if (!page) return std::nullopt;
        const poppler::rectf box = page->page_rect();
        return Size{box.width(), box.height()};
    }

    std::optional<RasterImage> renderPage(int index, double scale) override {
        std::unique_ptr<poppler::page> page(pageAt(index));
        if (!page || !std::isfinite(scale) || scale <= 0) return std::nullopt;
        poppler::page_renderer renderer;
        renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
        renderer.set_image_format(poppler::image::format_argb32);
        const double dpi = 72.0 * scale;
        poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        if (!image.is_valid() || image.format() != poppler::image::format_argb32) return std::nullopt;
        RasterImage raster;
        raster.width = image.width();
        raster.height = image.height();
        raster.bands = 3;
        raster.pixels.reserve(static_cast<std::size_t>(raster.width) * raster.height * 3);
        const char* data = image.const_data();
        for (int y = 0; y < raster.height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint8_t*>(data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row());
            for (int x = 0; x < raster.width; ++x) {
                const std::uint8_t* p = row + 4 * x;  // 0xAARRGGBB in memory order B, G, R, A
                raster.pixels.insert(raster.pixels.end(), {p[2], p[1], p[0]});
            }
        }
        if (!raster.isValid()) return std::nullopt;
        return raster;
    }

    bool writePage(int index, const std::filesystem::path& destination) override {
        try {
            if (!qpdf_) {
                qpdf_ = loadQpdf(path_);
                pages_ = QPDFPageDocumentHelper(*qpdf_).getAllPages();
            }
            if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return false;
            QPDF out;
            out.setSuppressWarnings(true);
            out.emptyPDF();
            QPDFPageDocumentHelper(out).addPage(pages_[static_cast<std::size_t>(index)], false);
            return write(out, destination);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    poppler::page* pageAt(int index) const {
        if (index < 0 || index >= document_->pages()) return nullptr;
        return document_->create_page(index);
    }

    std::filesystem::path path_;
    std::unique_ptr<poppler::document> document_;
    std::unique_ptr<QPDF> qpdf_;
    std::vector<QPDFPageObjectHelper> pages_;
};

}  // namespace

PopplerQpdfDocuments::PopplerQpdfDocuments() { quietPoppler(); }

std::unique_ptr<PdfDocument> PopplerQpdfDocuments::open(const std::filesystem::path& path) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    if (!document || document->is_locked()) return nullptr;
    return std::make_unique<Document>(path, std::move(document));
}

bool PopplerQpdfDocuments::merge(const std::vector<std::filesystem::path>& sources,
                                 const std::filesystem::path& destination, const std::function<bool()>& cancelled) {
    try {
        // Copied pages read their streams from the sources while writing, so
        // every source stays open until the merged file is written.
        std::vector<std::unique_ptr<QPDF>> opened;
        QPDF out;
        out.setSuppressWarnings(true);
        out.emptyPDF();
        QPDFPageDocumentHelper pages(out);
        for (const auto& source : sources) {
            opened.push_back(loadQpdf(source));
            for (auto& page : QPDFPageDocumentHelper(*opened.back()).getAllPages()) pages.addPage(page, false);
        }
        return write(out, destination, cancelled);
    } catch (const std::exception&) {
        return false;
    }
}

bool PopplerQpdfDocuments::compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                                    const std::function<bool()>& cancelled) {
    try {
        // The job's output "-" goes to its logger's save pipeline: our checked file.
        auto output = std::make_shared<CheckedPdfOutput>(destination, cancelled);
        auto logger = QPDFLogger::create();
        logger->setInfo(logger->discard());
        logger->setWarn(logger->discard());
        logger->setError(logger->discard());
        logger->setSave(output, false);
        QPDFJob job;
        job.setLogger(logger);
        job.config()
            ->inputFile(source.string())
            ->outputFile("-")
            ->optimizeImages()
            ->objectStreams("generate")
            ->recompressFlate()
            ->compressionLevel("9")
            ->noWarn()
            ->checkConfiguration();
        job.run();
        const bool written = output->close();
        return written && (job.getExitCode() == 0 || job.getExitCode() == QPDFJob::EXIT_WARNING);
    } catch (const std::exception&) {
        return false;
    }
}

#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "Platform/Qt/QtFileTypes.h"
#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtThumbnails.h"

#include <algorithm>

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

class QtShelfBackendsTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PlatformTests";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!QCoreApplication::instance()) app_ = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    QtShelfBackendsTests() {
        std::string pattern = (fs::temp_directory_path() / "qtshelf-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~QtShelfBackendsTests() override { fs::remove_all(folder); }

    static QByteArray encoded(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // Waits (spinning the event loop) for one thumbnail.
    std::optional<RasterImage> thumbnail(const fs::path& path) {
        PopplerQpdfDocuments pdfs;
        QtThumbnails thumbnails(pdfs);
        std::mutex mutex;
        bool done = false;
        std::optional<RasterImage> result;
        thumbnails.request(path, 192, [&](std::optional<RasterImage> image) {
            std::lock_guard lock(mutex);
            result = std::move(image);
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (done || timer.elapsed() > 20000) break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_TRUE(done);
        return result;
    }

    static inline QGuiApplication* app_ = nullptr;
    fs::path folder;
};

TEST_F(QtShelfBackendsTests, MimeDataBecomesPasteboardContents) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/My Files/a#1.txt"), QUrl("https://example.com/a%20b?q=1")});
    data.setText("plain");
    const PasteboardContents contents = QtPasteboard::contentsOf(data);
    ASSERT_EQ(contents.urls.size(), 2u);
    EXPECT_EQ(contents.filePaths(), std::vector<fs::path>{"/tmp/My Files/a#1.txt"});
    EXPECT_EQ(contents.urls[1].absoluteString(), "https://example.com/a%20b?q=1");
    EXPECT_EQ(contents.text, "plain");
    EXPECT_FALSE(contents.png);

    std::unique_ptr<QMimeData> back(QtPasteboard::mimeDataFor(contents));
    EXPECT_EQ(back->urls(), data.urls());
    EXPECT_EQ(back->text(), "plain");
}

TEST_F(QtShelfBackendsTests, TextOfferedOnlyAsUTF8PlainTextIsText) {
    QMimeData data;
    data.setData("text/plain;charset=utf-8", QByteArray("caf\xC3\xA9 \xE2\x9C"));
    ASSERT_FALSE(data.hasText()) << "Qt does not count it as text";
    EXPECT_EQ(QtPasteboard::contentsOf(data).text, "caf\xC3\xA9 \xEF\xBF\xBD");
    const auto types = QtPasteboard::typesOf(data);
    EXPECT_NE(std::find(types.begin(), types.end(), PasteboardType::string), types.end());
    EXPECT_EQ(std::find(types.begin(), types.end(), "text/plain;charset=utf-8"), types.end()) << "one string type";
}

// Mime data that tells which formats were asked for, as an owner on X11 would.
class AskedMimeData final : public QMimeData {
public:
    mutable QStringList asked;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        asked << format;
        return QMimeData::retrieveData(format, type);
    }
};

TEST_F(QtShelfBackendsTests, TypesAreListedFromTheOfferedNamesWithoutAskingForContent) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QByteArray>> offer;
        std::vector<std::string> types;
        QStringList asked;
    } cases[] = {
        {"text", {{"text/plain", "words"}}, {PasteboardType::string}, {}},
        {"UTF-8 plain text alone", {{"text/plain;charset=utf-8", "caf\xC3\xA9"}}, {PasteboardType::string}, {}},
        {"a file list (text to Qt as well) and an image",
         {{"text/uri-list", "file:///tmp/a.txt\r\n"}, {"image/png", "\x89PNG"}},
         {PasteboardType::string, PasteboardType::fileURL, PasteboardType::png},
         {}},
        {"a password manager's secret: its marker is read",
         {{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
         {PasteboardType::string, PasteboardType::concealed},
         {"x-kde-passwordManagerHint"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AskedMimeData data;
        for (const auto& [format, bytes] : c.offer) data.setData(format, bytes);
        data.asked.clear();
        EXPECT_EQ(QtPasteboard::typesOf(data), c.types);
        EXPECT_EQ(data.asked, c.asked);
    }
}

TEST_F(QtShelfBackendsTests, AMarkerWhoseValueIsEmptyOrUnreadableCountsAsSet) {
    // An owner that lists a marker and then gives nothing for it.
    QMimeData data;
    data.setData("text/plain", "hunter2");
    data.setData("x-kde-passwordManagerHint", "");
    data.setData("application/x-copyq-hidden", "");
    EXPECT_EQ(QtPasteboard::typesOf(data),
              (std::vector<std::string>{PasteboardType::string, PasteboardType::concealed,
                                        ClipboardSupport::kClipboardManagerTransientType}));
}

TEST_F(QtShelfBackendsTests, ClipboardImageBytesCountOnlyWhenTheyAreWhatTheirTypeSays) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = encoded(image, "PNG");
    const QByteArray tiff = encoded(image, "TIFF");
    QtPasteboard pasteboard;
    const auto offer = [](std::vector<std::pair<const char*, QByteArray>> formats) {
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : formats) data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    };
    offer({{"image/png", png}, {"image/tiff", tiff}});
    EXPECT_EQ(pasteboard.data(PasteboardType::png)->size(), static_cast<size_t>(png.size()));
    EXPECT_EQ(pasteboard.data(PasteboardType::tiff)->size(), static_cast<size_t>(tiff.size()));
    // Another owner's text answered for the image types.
    offer({{"image/png", "the new copy"}, {"image/tiff", "the new copy"}, {"text/plain", "the new copy"}});
    EXPECT_FALSE(pasteboard.data(PasteboardType::png));
    EXPECT_FALSE(pasteboard.data(PasteboardType::tiff));
    EXPECT_EQ(pasteboard.data(PasteboardType::string),
              (std::vector<std::uint8_t>{'t', 'h', 'e', ' ', 'n', 'e', 'w', ' ', 'c', 'o', 'p', 'y'}));
    // A uri-list of web links holds no files.
    offer({{"text/uri-list", "https://example.com/\r\n"}});
    EXPECT_FALSE(pasteboard.data(PasteboardType::fileURL));
    offer({{"text/uri-list", "# copied\r\nfile:///tmp/a%20b.txt\r\n"}});
    EXPECT_TRUE(pasteboard.data(PasteboardType::fileURL));
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

TEST_F(QtShelfBackendsTests, TIFFDataIsOfferedAsPNG) {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QMimeData tiffOnly;
    tiffOnly.setData("image/tiff", encoded(image, "TIFF"));
    const PasteboardContents contents = QtPasteboard::contentsOf(tiffOnly);
    ASSERT_TRUE(contents.png);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(contents.png->data()),
                                     static_cast<int>(contents.png->size()), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(7, 5));
    EXPECT_EQ(decoded.pixelColor(3, 3), QColor(10, 200, 30));

    QMimeData both;
    const QByteArray png = encoded(image, "PNG");
    both.setData("image/png", png);
    both.setData("image/tiff", "not a tiff");
    EXPECT_EQ(QtPasteboard::contentsOf(both).png->size(), static_cast<size_t>(png.size()))
        << "PNG data is taken as given";

    QMimeData broken;
    broken.setData("image/tiff", "not a tiff");
    EXPECT_FALSE(QtPasteboard::contentsOf(broken).png);
}

TEST_F(QtShelfBackendsTests, FileTypesFromTheMimeDatabase) {
    QtFileTypes types;
    EXPECT_TRUE(types.isImage("Holiday.JPG"));
    EXPECT_TRUE(types.isImage("shot.png"));
    EXPECT_FALSE(types.isImage("Report.pdf"));
    EXPECT_FALSE(types.isImage("Makefile-without-extension"));
    EXPECT_EQ(types.typeForFileName("Report.pdf"), "application/pdf");
    EXPECT_TRUE(types.inherits("text/x-csrc", "text/plain"));
    EXPECT_FALSE(types.inherits("image/png", "text/plain"));
}

TEST_F(QtShelfBackendsTests, PicturesAreTurnedUprightAndScaledDown) {
    // A 1000×500 JPEG whose EXIF orientation (6) says: turn a quarter clockwise.
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray jpeg = encoded(wide, "JPEG");
    const char exif[] =
        "\xFF\xE1\x00\x22"  // APP1, length 34
        "Exif\x00\x00"  // header
        "II*\x00\x08\x00\x00\x00"  // little-endian TIFF, IFD at 8
        "\x01\x00"  // one entry
        "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"  // Orientation = 6
        "\x00\x00\x00\x00";  // no next IFD
    jpeg.insert(2, QByteArray(exif, sizeof exif - 1));
    const fs::path file = folder / "photo.jpg";
    std::ofstream(file, std::ios::binary).write(jpeg.constData(), jpeg.size());

    auto image = thumbnail(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 96);
    EXPECT_EQ(image->height, 192);
    EXPECT_EQ(image->bands, 4);
    EXPECT_TRUE(image->isValid());
}

TEST_F(QtShelfBackendsTests, APDFShowsItsFirstPage) {
    const fs::path file = folder / "doc.pdf";
    {
        QPdfWriter writer(QString::fromStdString(file.string()));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::black);
    }
    auto image = thumbnail(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->height, 192) << "A4 is taller than wide";
    EXPECT_NEAR(image->width, 136, 2);
    EXPECT_EQ(image->pixel(2, 2)[0], 0) << "the black corner of page 1";
    EXPECT_EQ(image->pixel(image->width - 2, image->height - 2)[0], 255) << "white paper elsewhere";
}

TEST_F(QtShelfBackendsTests, AFileThatIsNoPictureGetsNoPixelsOfItsOwn) {
    const fs::path file = folder / "notes.txt";
    std::ofstream(file) << "text";
    // With no icon theme installed the answer is none; with one, its icon.
    auto image = thumbnail(file);
    if (image) {
        EXPECT_TRUE(image->isValid());
        EXPECT_LE(std::max(image->width, image->height), 192);
    }
}

}  // namespace

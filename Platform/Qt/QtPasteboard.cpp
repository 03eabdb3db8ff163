#include "Platform/Qt/QtPasteboard.h"

#include <algorithm>

#include <QBuffer>
#include <QObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "IslandCore/Foundation/UnicodeText.h"
#include "Platform/Linux/X11ClipboardOwner.h"

namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kPasswordHint = "x-kde-passwordManagerHint";
constexpr const char* kClipboardManagerHidden = "application/x-copyq-hidden";

QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Targets of the selection protocol itself, which some owners list among their
// formats: they describe the selection and are no content.
bool isProtocolTarget(const QString& format) {
    return format == "TARGETS" || format == "MULTIPLE" || format == "TIMESTAMP" || format == "SAVE_TARGETS" ||
           format == "DELETE" || format == "INCR";
}

std::vector<std::uint8_t> bytesOf(const QByteArray& data) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());
}

// The text/uri-list lines (comments aside) include a file:// URL.
bool holdsFileURL(const QByteArray& uriList) {
    for (const QByteArray& line : uriList.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        if (QUrl::fromEncoded(trimmed).isLocalFile()) return true;
    }
    return false;
}

bool isPNG(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)); }

bool isTIFF(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
}

// A plain-text format that names UTF-8 ("text/plain;charset=utf-8"), which
// Qt does not count as text when it is the only one offered.
bool isUTF8PlainText(const QString& format) {
    return format.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive) &&
           format.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive);
}

// The plain text of mime data as valid UTF-8: Qt's text (text/plain under its
// X11 names, decoded by Qt), else the bytes of a UTF-8 plain-text offer.
std::optional<std::string> plainText(const QMimeData& data) {
    if (data.hasText()) return data.text().toStdString();
    for (const QString& format : data.formats())
        if (isUTF8PlainText(format)) {
            const QByteArray bytes = data.data(format);
            return UnicodeText::validUTF8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> pngBytesFromTIFF(const QByteArray& tiff) {
    QImage image;
    if (!image.loadFromData(tiff, "TIFF") || image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
    return bytesOf(png);
}

}  // namespace

PasteboardContents QtPasteboard::contentsOf(const QMimeData& data) {
    PasteboardContents out;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                const QString path = url.toLocalFile();
                if (!path.isEmpty()) out.urls.push_back(URL::fileURL(path.toStdString()));
                continue;
            }
            if (auto parsed = URL::parse(url.toString(QUrl::FullyEncoded).toStdString())) out.urls.push_back(*parsed);
        }
    }
    if (data.hasFormat("image/png")) {
        const QByteArray png = data.data("image/png");
        if (!png.isEmpty()) out.png = bytesOf(png);
    } else if (data.hasFormat("image/tiff")) {
        out.png = pngBytesFromTIFF(data.data("image/tiff"));
    }
    out.text = plainText(data);
    return out;
}

QMimeData* QtPasteboard::mimeDataFor(const PasteboardContents& contents) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& url : contents.urls) {
        if (auto path = url.filePath())
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path->string())));
        else
            urls.push_back(QUrl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode));
    }
    if (!urls.isEmpty()) {
        data->setUrls(urls);
        QByteArray copied("copy");
        for (const QUrl& url : urls)
            if (url.isLocalFile()) copied += "\n" + url.toEncoded();
        if (copied != "copy") data->setData(kGnomeCopiedFiles, copied);
    }
    if (contents.png)
        data->setData("image/png", QByteArray(reinterpret_cast<const char*>(contents.png->data()),
                                              static_cast<qsizetype>(contents.png->size())));
    if (contents.text) data->setText(QString::fromStdString(*contents.text));
    return data;
}

std::vector<std::string> QtPasteboard::typesOf(const QMimeData& data) {
    std::vector<std::string> out;
    const auto add = [&](std::string type) {
        if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(std::move(type));
    };
    const QStringList formats = data.formats();
    // Names only: what the owner offers is not asked for here, apart from the
    // markers whose value says whether they apply.
    const bool text = data.hasText() || std::any_of(formats.begin(), formats.end(), isUTF8PlainText);
    if (text) add(PasteboardType::string);
    if (formats.contains(QLatin1String("text/uri-list"))) add(PasteboardType::fileURL);
    for (const QString& format : formats) {
        if (isProtocolTarget(format)) continue;
        if (format == "image/png")
            add(PasteboardType::png);
        else if (format == "image/tiff")
            add(PasteboardType::tiff);
        else if (format == kPasswordHint) {
            if (data.data(format).trimmed() == "secret")
                add(PasteboardType::concealed);
            else
                add(format.toStdString());
        } else if (format == kClipboardManagerHidden) {
            if (data.data(format).trimmed() != "0") add(ClipboardSupport::kClipboardManagerTransientType);
        } else if (format.startsWith("text/plain") || format == "UTF8_STRING" || format == "STRING" ||
                   format == "TEXT") {
            // The plain text under its several names is the one string type.
        } else if (format == "text/uri-list") {
        } else
            add(format.toStdString());
    }
    return out;
}

QtPasteboard::QtPasteboard() : context_(std::make_unique<QObject>()), watchers_(std::make_shared<Watchers>()) {
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, context_.get(), [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard || replacing_) return;
        // The window system tells of our own clear late (after a write that
        // may have followed it): while we own the clipboard, no other
        // application has changed it.
        if (QGuiApplication::clipboard()->ownsClipboard()) return;
        if (clearedLast_) {
            const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            if (!now || now->formats().isEmpty()) return;
        }
        clearedLast_ = false;
        ++changeCount_;
        announce();
    });
}

void QtPasteboard::announce() {
    if (announcing_ || watchers_->empty()) return;
    announcing_ = true;
    // After the window system's event has been handled, not inside Qt's handling of it.
    QTimer::singleShot(0, context_.get(), [this] {
        announcing_ = false;
        // The owner watch's events wait in its connection until read: read
        // them now, whether or not anyone captures this change.
        if (owner_) owner_->changes();
        const auto watchers = *watchers_;
        for (const auto& [id, changed] : watchers)
            if (watchers_->count(id)) changed();
    });
}

X11ClipboardOwner* QtPasteboard::owner() {
    if (!ownerOpened_) {
        ownerOpened_ = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) owner_ = X11ClipboardOwner::open();
    }
    return owner_.get();
}

Cancellable QtPasteboard::watchChanges(std::function<void()> changed) {
    // Qt follows the clipboard's owner through the same XFixes events on X11:
    // QClipboard::changed then comes for every change, with no polling.
    if (!owner()) return {};
    const std::int64_t id = ++lastWatcherID_;
    watchers_->emplace(id, std::move(changed));
    return Cancellable([weak = std::weak_ptr<Watchers>(watchers_), id] {
        if (auto watchers = weak.lock()) watchers->erase(id);
    });
}

std::uint64_t QtPasteboard::offerStamp() {
    X11ClipboardOwner* watch = owner();
    return watch ? watch->changes() : 0;
}

QtPasteboard::~QtPasteboard() = default;

PasteboardContents QtPasteboard::contents() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? contentsOf(*data) : PasteboardContents{};
}

std::int64_t QtPasteboard::replace(QMimeData* data) {
    replacing_ = true;
    if (data)
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    else
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    replacing_ = false;
    clearedLast_ = data == nullptr;
    return ++changeCount_;
}

std::int64_t QtPasteboard::write(const PasteboardContents& contents) { return replace(mimeDataFor(contents)); }

std::int64_t QtPasteboard::clear() { return replace(nullptr); }

std::optional<std::int64_t> QtPasteboard::itemCount() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return std::nullopt;
    return data->formats().isEmpty() ? 0 : 1;
}

std::vector<std::string> QtPasteboard::types() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? typesOf(*data) : std::vector<std::string>{};
}

std::optional<std::vector<std::uint8_t>> QtPasteboard::data(std::string_view type) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return std::nullopt;
    // Each branch asks the owner once.
    QByteArray bytes;
    if (type == PasteboardType::string) {
        const auto text = plainText(*data);
        if (!text) return std::nullopt;
        bytes = QByteArray::fromStdString(*text);
    } else if (type == PasteboardType::fileURL) {
        if (!data->hasFormat("text/uri-list")) return std::nullopt;
        bytes = data->data("text/uri-list");
        if (!holdsFileURL(bytes)) return std::nullopt;
    } else {
        QString format = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
        if (type == PasteboardType::png)
            format = "image/png";
        else if (type == PasteboardType::tiff)
            format = "image/tiff";
        else if (type == PasteboardType::concealed)
            format = kPasswordHint;
        else if (type == ClipboardSupport::kClipboardManagerTransientType)
            format = kClipboardManagerHidden;
        if (!data->hasFormat(format)) return std::nullopt;
        bytes = data->data(format);
        // Image bytes count only when they are what their type says.
        if (type == PasteboardType::png && !isPNG(bytes)) return std::nullopt;
        if (type == PasteboardType::tiff && !isTIFF(bytes)) return std::nullopt;
    }
    return bytesOf(bytes);
}

PasteboardSnapshot QtPasteboard::snapshot() const {
    PasteboardSnapshot out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return out;
    for (const QString& format : data->formats()) {
        if (isProtocolTarget(format)) continue;
        const QByteArray bytes = data->data(format);
        out.formats.emplace_back(format.toStdString(), bytesOf(bytes));
    }
    return out;
}

std::int64_t QtPasteboard::restore(const PasteboardSnapshot& snapshot) {
    if (snapshot.isEmpty()) return replace(nullptr);
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : snapshot.formats)
        data->setData(QString::fromStdString(format), byteArrayOf(bytes));
    return replace(data);
}

std::optional<std::vector<std::uint8_t>> QtPasteboard::pngFromTIFF(const std::vector<std::uint8_t>& tiff) const {
    return pngBytesFromTIFF(byteArrayOf(tiff));
}

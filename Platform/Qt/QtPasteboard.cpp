#include "Platform/Qt/QtPasteboard.h"

#include <algorithm>

#include <QBuffer>
#include <QObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "IslandCore/Foundation/URIList.h"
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

// The text/uri-list names a file.
bool holdsFileURL(const QByteArray& uriList) {
    return !URIList::filePaths(std::string_view(uriList.constData(), static_cast<size_t>(uriList.size()))).empty();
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

std::string utf8Of(const QByteArray& bytes) {
    return UnicodeText::validUTF8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The types of an offer from its format names (Qt's names: text/plain for
// the X11 text targets, text/uri-list for text/x-moz-url). `text`: whether
// plain text can be had. `valueOf` gives a marker's value, none when it
// cannot be read; it is asked for nothing else.
std::vector<std::string> typesFrom(const QStringList& formats, bool text,
                                   const std::function<std::optional<QByteArray>(const QString&)>& valueOf) {
    std::vector<std::string> out;
    const auto add = [&](std::string type) {
        if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(std::move(type));
    };
    // A marker counts unless its value says otherwise: one that is empty or
    // cannot be read is taken as set.
    const auto marker = [&](const QString& format) { return valueOf(format).value_or(QByteArray()).trimmed(); };
    if (text) add(PasteboardType::string);
    if (formats.contains(QLatin1String("text/uri-list"))) add(PasteboardType::fileURL);
    for (const QString& format : formats) {
        if (isProtocolTarget(format)) continue;
        if (format == "image/png")
            add(PasteboardType::png);
        else if (format == "image/tiff")
            add(PasteboardType::tiff);
        else if (format == kPasswordHint) {
            const QByteArray value = marker(format);
            if (value.isEmpty() || value == "secret")
                add(PasteboardType::concealed);
            else
                add(format.toStdString());
        } else if (format == kClipboardManagerHidden) {
            if (marker(format) != "0") add(ClipboardSupport::kClipboardManagerTransientType);
        } else if (format.startsWith("text/plain") || format == "UTF8_STRING" || format == "STRING" ||
                   format == "TEXT") {
            // The plain text under its several names is the one string type.
        } else if (format == "text/uri-list") {
        } else
            add(format.toStdString());
    }
    return out;
}

// Qt's name for an X11 target, as its xcb clipboard lists it.
QString formatOfTarget(const std::string& target) {
    if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT") return QStringLiteral("text/plain");
    if (target == "PIXMAP") return QStringLiteral("image/ppm");
    if (target == "text/x-moz-url") return QStringLiteral("text/uri-list");
    return QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size()));
}

QStringList formatsOfTargets(const std::vector<std::string>& targets) {
    QStringList formats;
    for (const auto& target : targets) {
        const QString format = formatOfTarget(target);
        if (!formats.contains(format)) formats.push_back(format);
    }
    return formats;
}

// Text as mime data gives it: Qt's counts a file list as text too.
bool offersText(const QStringList& formats) {
    return formats.contains(QLatin1String("text/plain")) || formats.contains(QLatin1String("text/uri-list")) ||
           std::any_of(formats.begin(), formats.end(), isUTF8PlainText);
}

// A text/x-moz-url answer (UTF-16: the address, a line break, the title) as
// a one-line text/uri-list.
QByteArray uriListOfMozURL(const QByteArray& bytes) {
    const bool utf16 = bytes.size() > 1 && (bytes.at(0) == 0 || bytes.at(1) == 0 ||
                                            (quint8(bytes.at(0)) == 0xff && quint8(bytes.at(1)) == 0xfe) ||
                                            (quint8(bytes.at(0)) == 0xfe && quint8(bytes.at(1)) == 0xff));
    const QString text = utf16 ? QString(QStringDecoder(QStringDecoder::Utf16)(bytes)) : QString::fromUtf8(bytes);
    return text.section(QLatin1Char('\n'), 0, 0).trimmed().toUtf8() + "\r\n";
}

// The format (X11 target) a type other than text and files is offered under.
std::string formatOfType(std::string_view type) {
    if (type == PasteboardType::png) return "image/png";
    if (type == PasteboardType::tiff) return "image/tiff";
    if (type == PasteboardType::concealed) return kPasswordHint;
    if (type == ClipboardSupport::kClipboardManagerTransientType) return kClipboardManagerHidden;
    return std::string(type);
}

// Image bytes count only when they are what their type says.
bool isWhatItsTypeSays(std::string_view type, const QByteArray& bytes) {
    if (type == PasteboardType::png) return isPNG(bytes);
    if (type == PasteboardType::tiff) return isTIFF(bytes);
    return true;
}

// The bytes of one type from Qt's mime data; each branch asks the owner once.
std::optional<std::vector<std::uint8_t>> dataOf(const QMimeData& data, std::string_view type) {
    QByteArray bytes;
    if (type == PasteboardType::string) {
        const auto text = plainText(data);
        if (!text) return std::nullopt;
        bytes = QByteArray::fromStdString(*text);
    } else if (type == PasteboardType::fileURL) {
        if (!data.hasFormat("text/uri-list")) return std::nullopt;
        bytes = data.data("text/uri-list");
        if (!holdsFileURL(bytes)) return std::nullopt;
    } else {
        const QString format = QString::fromStdString(formatOfType(type));
        if (!data.hasFormat(format)) return std::nullopt;
        bytes = data.data(format);
        if (!isWhatItsTypeSays(type, bytes)) return std::nullopt;
    }
    return bytesOf(bytes);
}

// The bytes of one type from an X11 offer, each asked for from the owner of
// that offer only (`read`), under the target Qt's clipboard would ask for;
// text is decoded as it would (Latin-1 for STRING and TEXT, a trailing NUL
// dropped) and made valid UTF-8.
std::optional<std::vector<std::uint8_t>> dataOf(
    const std::vector<std::string>& targets, std::string_view type,
    const std::function<std::optional<QByteArray>(const std::string&)>& read) {
    const auto offers = [&targets](std::string_view target) {
        return std::find(targets.begin(), targets.end(), target) != targets.end();
    };
    const auto uriList = [&]() -> std::optional<QByteArray> {
        if (offers("text/uri-list")) return read("text/uri-list");
        if (offers("text/x-moz-url"))
            if (auto bytes = read("text/x-moz-url")) return uriListOfMozURL(*bytes);
        return std::nullopt;
    };
    if (type == PasteboardType::string) {
        std::optional<std::string> text;
        const auto withoutNUL = [](QByteArray bytes) {
            if (bytes.endsWith('\0')) bytes.chop(1);
            return bytes;
        };
        if (offers("text/plain;charset=utf-8")) {
            if (auto bytes = read("text/plain;charset=utf-8")) text = utf8Of(*bytes);
        } else if (offers("UTF8_STRING")) {
            if (auto bytes = read("UTF8_STRING")) text = utf8Of(withoutNUL(*bytes));
        } else if (offers("STRING") || offers("TEXT")) {
            if (auto bytes = read(offers("STRING") ? "STRING" : "TEXT"))
                text = QString::fromLatin1(withoutNUL(*bytes)).toStdString();
        } else if (offers("text/plain")) {
            if (auto bytes = read("text/plain")) text = utf8Of(*bytes);
        } else if (auto utf8 = std::find_if(
                       targets.begin(), targets.end(),
                       [](const std::string& target) { return isUTF8PlainText(QString::fromStdString(target)); });
                   utf8 != targets.end()) {
            if (auto bytes = read(*utf8)) text = utf8Of(*bytes);
        } else if (auto list = uriList()) {
            // A file list is text too, one address a line.
            std::string joined;
            for (const URL& url :
                 URIList::parse(std::string_view(list->constData(), static_cast<size_t>(list->size()))))
                joined += (joined.empty() ? "" : "\n") + url.absoluteString();
            text = UnicodeText::validUTF8(joined);
        }
        if (!text) return std::nullopt;
        return std::vector<std::uint8_t>(text->begin(), text->end());
    }
    std::optional<QByteArray> bytes;
    if (type == PasteboardType::fileURL) {
        bytes = uriList();
        if (!bytes || !holdsFileURL(*bytes)) return std::nullopt;
    } else {
        const std::string target = formatOfType(type);
        if (!offers(target)) return std::nullopt;
        bytes = read(target);
        if (!bytes || !isWhatItsTypeSays(type, *bytes)) return std::nullopt;
    }
    return bytesOf(*bytes);
}

}  // namespace

PasteboardContents QtPasteboard::contentsOf(const QMimeData& data) {
    PasteboardContents out;
    if (data.hasUrls()) {
        const QByteArray list = data.data("text/uri-list");
        out.urls = URIList::parse(std::string_view(list.constData(), static_cast<size_t>(list.size())));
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
    const QStringList formats = data.formats();
    // Names only: what the owner offers is not asked for here, apart from the
    // markers whose value says whether they apply.
    const bool text = data.hasText() || std::any_of(formats.begin(), formats.end(), isUTF8PlainText);
    return typesFrom(formats, text,
                     [&data](const QString& format) -> std::optional<QByteArray> { return data.data(format); });
}

QtPasteboard::QtPasteboard() : context_(std::make_unique<QObject>()), watchers_(std::make_shared<Watchers>()) {
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, context_.get(), [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard || replacing_) return;
        // The window system tells of our own clear late (after a write that
        // may have followed it): while we own the clipboard, no other
        // application has changed it.
        if (QGuiApplication::clipboard()->ownsClipboard()) return;
        if (clearedLast_ && isEmptyNow()) return;
        clearedLast_ = false;
        ++changeCount_;
        announce();
    });
}

bool QtPasteboard::isEmptyNow() const {
    if (X11ClipboardOwner* watch = owner()) {
        const auto offer = watch->offer();
        return !offer.owned || !offer.targets || offer.targets->empty();
    }
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return !now || now->formats().isEmpty();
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

X11ClipboardOwner* QtPasteboard::owner() const {
    if (!ownerOpened_) {
        ownerOpened_ = true;
        // On the server of Qt's own connection, whichever display Qt was given.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                owner_ = X11ClipboardOwner::openBeside(x11->display());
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

QtPasteboard::Listed QtPasteboard::listNow(X11ClipboardOwner& watch) {
    // Our own copy is read from Qt's mime data: asking the owner over X would
    // wait for our own thread.
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        X11ClipboardOwner::Offer own;
        own.stamp = watch.changes();
        own.owned = true;
        return Listed{true, own};
    }
    return Listed{false, watch.offer()};
}

std::optional<std::int64_t> QtPasteboard::itemCount() const {
    X11ClipboardOwner* watch = owner();
    if (watch) {
        const Listed now = listNow(*watch);
        if (!now.own) return now.offer.owned && now.offer.targets && !now.offer.targets->empty() ? 1 : 0;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return std::nullopt;
    return data->formats().isEmpty() ? 0 : 1;
}

std::vector<std::string> QtPasteboard::types() const {
    X11ClipboardOwner* watch = owner();
    if (watch) {
        listed_ = listNow(*watch);
        if (!listed_->own) {
            const X11ClipboardOwner::Offer& offer = listed_->offer;
            if (!offer.targets) return {};
            // A claim's markers are read once.
            if (offeredTypes_.first != offer.stamp || !offeredTypes_.second) {
                const QStringList formats = formatsOfTargets(*offer.targets);
                offeredTypes_ = {
                    offer.stamp,
                    typesFrom(formats, offersText(formats), [&](const QString& format) -> std::optional<QByteArray> {
                        const auto bytes = watch->read(offer.stamp, format.toStdString());
                        if (!bytes) return std::nullopt;
                        return byteArrayOf(*bytes);
                    })};
            }
            return *offeredTypes_.second;
        }
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? typesOf(*data) : std::vector<std::string>{};
}

std::optional<std::vector<std::uint8_t>> QtPasteboard::data(std::string_view type) const {
    X11ClipboardOwner* watch = owner();
    if (watch) {
        if (!listed_) listed_ = listNow(*watch);
        if (!listed_->own) {
            const X11ClipboardOwner::Offer& offer = listed_->offer;
            if (!offer.targets) return std::nullopt;
            return dataOf(*offer.targets, type, [&](const std::string& target) -> std::optional<QByteArray> {
                const auto bytes = watch->read(offer.stamp, target);
                if (!bytes) return std::nullopt;
                return byteArrayOf(*bytes);
            });
        }
        // Listed as our own: only while nobody has claimed the clipboard since.
        if (watch->changes() != listed_->offer.stamp || !QGuiApplication::clipboard()->ownsClipboard())
            return std::nullopt;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? dataOf(*data, type) : std::nullopt;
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

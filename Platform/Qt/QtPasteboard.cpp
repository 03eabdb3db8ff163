#include "Platform/Qt/QtPasteboard.h"

#include <algorithm>
#include <future>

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
#include "Platform/Linux/X11ClipboardReader.h"

namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kPasswordHint = "x-kde-passwordManagerHint";
constexpr const char* kClipboardManagerHidden = "application/x-copyq-hidden";
// A marker's value is a word or two.
constexpr std::size_t kMaxMarkerBytes = 4096;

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

// Qt's own X connection; none off X11.
Display* qtDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// X11 targets that name a server resource rather than carry bytes.
bool isResourceTarget(const std::string& target) {
    return target == "PIXMAP" || target == "BITMAP" || target == "DRAWABLE" || target == "COLORMAP" ||
           target == "WINDOW";
}

bool isTextTarget(const std::string& target) {
    return target == "UTF8_STRING" || target == "STRING" || target == "TEXT" ||
           QString::fromStdString(target).startsWith(QLatin1String("text/plain"));
}

// The types of an offer, its markers read (once per claim) on its owner.
std::vector<std::string> typesOfOffer(X11ClipboardOwner& owner, const X11ClipboardOwner::Offer& offer) {
    if (!offer.targets) return {};
    const QStringList formats = formatsOfTargets(*offer.targets);
    return typesFrom(formats, offersText(formats), [&](const QString& format) -> std::optional<QByteArray> {
        const auto bytes = owner.read(offer.stamp, format.toStdString(), kMaxMarkerBytes);
        if (!bytes) return std::nullopt;
        return byteArrayOf(*bytes);
    });
}

// Reads our own copy: Qt's mime data, on the GUI thread, at once.
class MimeReader final : public PasteboardReader {
public:
    explicit MimeReader(const QMimeData* data) : data_(data) {}

    std::vector<std::string> types() override {
        return data_ ? QtPasteboard::typesOf(*data_) : std::vector<std::string>{};
    }
    std::optional<std::int64_t> itemCount() override {
        if (!data_) return std::nullopt;
        return data_->formats().isEmpty() ? 0 : 1;
    }
    std::optional<std::vector<std::uint8_t>> data(std::string_view type, std::size_t maxBytes) override {
        auto bytes = data_ ? dataOf(*data_, type) : std::nullopt;
        if (bytes && bytes->size() > maxBytes) return std::nullopt;
        return bytes;
    }
    PasteboardSnapshot snapshot(const std::function<std::size_t(std::string_view format)>& maxBytes) override {
        PasteboardSnapshot out;
        if (!data_) return out;
        for (const QString& format : data_->formats()) {
            if (isProtocolTarget(format)) continue;
            const QByteArray bytes = data_->data(format);
            const std::string name = format.toStdString();
            if (static_cast<std::size_t>(bytes.size()) <= maxBytes(name))
                out.formats.emplace_back(name, bytesOf(bytes));
        }
        return out;
    }
    PasteboardContents contents(const Limits& limits) override {
        PasteboardContents out = data_ ? QtPasteboard::contentsOf(*data_) : PasteboardContents{};
        if (out.text && out.text->size() > limits.text) out.text.reset();
        if (out.png && out.png->size() > limits.png) out.png.reset();
        return out;
    }
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) override {
        return pngBytesFromTIFF(byteArrayOf(tiff));
    }
    bool lostToChange() override { return false; }

private:
    const QMimeData* data_;
};

}  // namespace

struct QtPasteboard::ReaderState {
    // The types of the claim of this count, markers read.
    std::optional<std::pair<std::uint64_t, std::vector<std::string>>> types;
    // The offer types() listed last (the calls that wait).
    std::optional<X11ClipboardOwner::Offer> listed;
};

namespace {

// Reads another owner's offer, on the reader's thread: every request goes to
// the owner of `offer` alone, every answer bounded by the caller's limit.
class OfferReader final : public PasteboardReader {
public:
    OfferReader(X11ClipboardOwner& owner, QtPasteboard::ReaderState& state, X11ClipboardOwner::Offer offer)
        : owner_(owner), state_(state), offer_(std::move(offer)) {}

    std::vector<std::string> types() override {
        if (!state_.types || state_.types->first != offer_.stamp || !offer_.targets)
            state_.types.emplace(offer_.stamp, typesOfOffer(owner_, offer_));
        return state_.types->second;
    }
    std::optional<std::int64_t> itemCount() override {
        return offer_.owned && offer_.targets && !offer_.targets->empty() ? 1 : 0;
    }
    std::optional<std::vector<std::uint8_t>> data(std::string_view type, std::size_t maxBytes) override {
        if (!offer_.targets) return std::nullopt;
        // Text may end in a NUL that is dropped.
        const std::size_t limit = type == PasteboardType::string ? maxBytes + 1 : maxBytes;
        return dataOf(*offer_.targets, type, reading(limit));
    }
    PasteboardSnapshot snapshot(const std::function<std::size_t(std::string_view format)>& maxBytes) override {
        PasteboardSnapshot out;
        if (!offer_.targets) return out;
        const auto& targets = *offer_.targets;
        const auto offers = [&targets](const char* target) {
            return std::find(targets.begin(), targets.end(), target) != targets.end();
        };
        std::vector<std::string> taken;
        for (const std::string& target : targets) {
            if (isProtocolTarget(QString::fromStdString(target)) || isResourceTarget(target)) continue;
            const std::string format = formatOfTarget(isTextTarget(target) ? "text/plain" : target).toStdString();
            if (std::find(taken.begin(), taken.end(), format) != taken.end()) continue;
            // A link as Firefox gives it is kept as the list it stands for, when there is no list.
            if (target == "text/x-moz-url" && offers("text/uri-list")) continue;
            taken.push_back(format);
            std::optional<std::vector<std::uint8_t>> bytes;
            if (format == "text/plain")
                bytes = data(PasteboardType::string, maxBytes(format));
            else if (target == "text/x-moz-url") {
                if (auto raw = read(target, maxBytes(format))) bytes = bytesOf(uriListOfMozURL(byteArrayOf(*raw)));
            } else
                bytes = read(target, maxBytes(format));
            if (bytes) out.formats.emplace_back(format, std::move(*bytes));
        }
        return out;
    }
    PasteboardContents contents(const Limits& limits) override {
        PasteboardContents out;
        if (!offer_.targets) return out;
        const auto& targets = *offer_.targets;
        const auto offers = [&targets](const char* target) {
            return std::find(targets.begin(), targets.end(), target) != targets.end();
        };
        std::optional<QByteArray> list;
        if (offers("text/uri-list"))
            list = reading(limits.urls)("text/uri-list");
        else if (offers("text/x-moz-url"))
            if (auto bytes = reading(limits.urls)("text/x-moz-url")) list = uriListOfMozURL(*bytes);
        if (list) out.urls = URIList::parse(std::string_view(list->constData(), static_cast<size_t>(list->size())));
        if (offers("image/png")) {
            if (auto png = reading(limits.png)("image/png"); png && !png->isEmpty()) out.png = bytesOf(*png);
        } else if (offers("image/tiff")) {
            if (auto tiff = reading(limits.tiff)("image/tiff")) out.png = pngBytesFromTIFF(*tiff);
        }
        if (out.png && out.png->size() > limits.png) out.png.reset();
        if (auto text = data(PasteboardType::string, limits.text)) {
            if (text->size() <= limits.text) out.text = std::string(text->begin(), text->end());
        }
        return out;
    }
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) override {
        return pngBytesFromTIFF(byteArrayOf(tiff));
    }
    bool lostToChange() override { return lost_; }

private:
    // The owner's answer for `target`; one that comes to nothing once the
    // clipboard has changed (or the reader is interrupted) is lost to it.
    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit) {
        auto bytes = owner_.read(offer_.stamp, target, limit);
        if (!bytes && (owner_.isInterrupted() || owner_.changesSeen() != offer_.stamp)) lost_ = true;
        return bytes;
    }
    std::function<std::optional<QByteArray>(const std::string&)> reading(std::size_t limit) {
        return [this, limit](const std::string& target) -> std::optional<QByteArray> {
            const auto bytes = read(target, limit);
            if (!bytes) return std::nullopt;
            return byteArrayOf(*bytes);
        };
    }

    X11ClipboardOwner& owner_;
    QtPasteboard::ReaderState& state_;
    X11ClipboardOwner::Offer offer_;
    bool lost_ = false;
};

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

QtPasteboard::QtPasteboard()
    : context_(std::make_unique<QObject>()),
      watchers_(std::make_shared<Watchers>()),
      readerState_(std::make_shared<ReaderState>()) {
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

QtPasteboard::~QtPasteboard() {
    // First: a job under way posts to context_ until the thread has ended.
    reader_.reset();
}

bool QtPasteboard::isEmptyNow() const {
    if (Display* display = reader() ? qtDisplay() : nullptr) return !X11ClipboardReader::hasOwner(display);
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return !now || now->formats().isEmpty();
}

void QtPasteboard::announce() {
    if (announcing_ || watchers_->empty()) return;
    announcing_ = true;
    // After the window system's event has been handled, not inside Qt's handling of it.
    QTimer::singleShot(0, context_.get(), [this] {
        announcing_ = false;
        const auto watchers = *watchers_;
        for (const auto& [id, changed] : watchers)
            if (watchers_->count(id)) changed();
    });
}

X11ClipboardReader* QtPasteboard::reader() const {
    if (!readerOpened_) {
        readerOpened_ = true;
        // On the server of Qt's own connection, whichever display Qt was given.
        reader_ = X11ClipboardReader::openBeside(qtDisplay());
    }
    return reader_.get();
}

void QtPasteboard::onReader(const std::function<void(X11ClipboardOwner&, ReaderState&)>& work) const {
    std::promise<void> finished;
    auto ended = finished.get_future();
    reader()->post(
        [&work, &finished, state = readerState_](X11ClipboardOwner& owner) {
            work(owner, *state);
            finished.set_value();
        },
        std::chrono::milliseconds(X11ClipboardOwner::kReplyTimeout * 3));
    ended.wait();
}

bool QtPasteboard::readsOwn() const { return !reader() || QGuiApplication::clipboard()->ownsClipboard(); }

Cancellable QtPasteboard::watchChanges(std::function<void()> changed) {
    // Qt follows the clipboard's owner through the same XFixes events on X11:
    // QClipboard::changed then comes for every change, with no polling.
    if (!reader()) return {};
    const std::int64_t id = ++lastWatcherID_;
    watchers_->emplace(id, std::move(changed));
    return Cancellable([weak = std::weak_ptr<Watchers>(watchers_), id] {
        if (auto watchers = weak.lock()) watchers->erase(id);
    });
}

std::uint64_t QtPasteboard::offerStamp() {
    X11ClipboardReader* thread = reader();
    return thread ? thread->changesSeen() : 0;
}

Cancellable QtPasteboard::read(std::function<void(PasteboardReader&)> work, std::function<void()> done) {
    if (readsOwn()) {
        MimeReader own(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
        if (work) work(own);
        if (done) done();
        return {};
    }
    auto cancelled = std::make_shared<bool>(false);
    QObject* context = context_.get();
    reader()->post(
        [work = std::move(work), done = std::move(done), cancelled, context,
         state = readerState_](X11ClipboardOwner& owner) mutable {
            OfferReader offer(owner, *state, owner.offer());
            if (work) work(offer);
            // The reader's thread ends before context_ goes.
            QMetaObject::invokeMethod(
                context,
                [done = std::move(done), cancelled] {
                    if (!*cancelled && done) done();
                },
                Qt::QueuedConnection);
        },
        std::chrono::milliseconds(static_cast<std::int64_t>(kReadDeadline * 1000)));
    return Cancellable([cancelled] { *cancelled = true; });
}

PasteboardContents QtPasteboard::contents() const {
    if (readsOwn()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? contentsOf(*data) : PasteboardContents{};
    }
    PasteboardContents out;
    onReader([&out](X11ClipboardOwner& owner, ReaderState& state) {
        const std::size_t all = X11ClipboardOwner::kMaxBytes;
        out = OfferReader(owner, state, owner.offer()).contents({all, all, all, all});
    });
    return out;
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
    if (readsOwn()) return MimeReader(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)).itemCount();
    std::optional<std::int64_t> out;
    onReader([&out](X11ClipboardOwner& owner, ReaderState& state) {
        out = OfferReader(owner, state, owner.offer()).itemCount();
    });
    return out;
}

std::vector<std::string> QtPasteboard::types() const {
    std::vector<std::string> out;
    if (readsOwn()) {
        Listed own{true, 0};
        if (reader()) onReader([&own](X11ClipboardOwner& owner, ReaderState&) { own.stamp = owner.changes(); });
        listed_ = own;
        return MimeReader(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)).types();
    }
    onReader([&out](X11ClipboardOwner& owner, ReaderState& state) {
        state.listed = owner.offer();
        out = OfferReader(owner, state, *state.listed).types();
    });
    listed_ = Listed{false, 0};
    return out;
}

std::optional<std::vector<std::uint8_t>> QtPasteboard::data(std::string_view type) const {
    if (!listed_) {
        // Nothing listed yet: the offer of the moment.
        if (readsOwn())
            return MimeReader(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard))
                .data(type, X11ClipboardOwner::kMaxBytes);
        std::optional<std::vector<std::uint8_t>> out;
        onReader([&out, type](X11ClipboardOwner& owner, ReaderState& state) {
            out = OfferReader(owner, state, owner.offer()).data(type, X11ClipboardOwner::kMaxBytes);
        });
        return out;
    }
    if (listed_->own) {
        // Listed as our own: only while nobody has claimed the clipboard since.
        bool stands = QGuiApplication::clipboard()->ownsClipboard();
        if (stands && reader())
            onReader([&stands, stamp = listed_->stamp](X11ClipboardOwner& owner, ReaderState&) {
                stands = owner.changes() == stamp;
            });
        if (!stands) return std::nullopt;
        return MimeReader(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard))
            .data(type, X11ClipboardOwner::kMaxBytes);
    }
    std::optional<std::vector<std::uint8_t>> out;
    onReader([&out, type](X11ClipboardOwner& owner, ReaderState& state) {
        if (state.listed) out = OfferReader(owner, state, *state.listed).data(type, X11ClipboardOwner::kMaxBytes);
    });
    return out;
}

PasteboardSnapshot QtPasteboard::snapshot() const {
    const auto all = [](std::string_view) { return X11ClipboardOwner::kMaxBytes; };
    if (readsOwn()) return MimeReader(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)).snapshot(all);
    PasteboardSnapshot out;
    onReader([&out, &all](X11ClipboardOwner& owner, ReaderState& state) {
        out = OfferReader(owner, state, owner.offer()).snapshot(all);
    });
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

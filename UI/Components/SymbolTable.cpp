#include "UI/Components/SymbolTable.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Symbol name → icon file in Symbols/ (without ".svg"). One line per name;
// several names may share an icon.
const std::map<std::string_view, std::string_view> kIcons = {
    {"accessibility", "accessibility"},
    {"airplayaudio", "airplayaudio"},
    {"airpods", "headphones"},
    {"airpodsmax", "headphones"},
    {"airpodspro", "headphones"},
    {"app.badge.fill", "app-badge-fill"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"arrow.counterclockwise", "arrow-counterclockwise"},
    {"arrow.down", "arrow-down"},
    {"arrow.down.circle", "arrow-down-circle"},
    {"arrow.down.doc.fill", "arrow-down-doc-fill"},
    {"arrow.down.right.and.arrow.up.left", "arrow-down-right-and-arrow-up-left"},
    {"arrow.triangle.2.circlepath", "arrow-counterclockwise"},
    {"arrow.up.forward.app", "arrow-up-forward-app"},
    {"arrow.up.left.and.arrow.down.right", "arrow-up-left-and-arrow-down-right"},
    {"backward.fill", "backward-fill"},
    {"battery.0percent", "battery-0percent"},
    {"battery.100percent", "battery-100percent"},
    {"battery.100percent.bolt", "battery-100percent-bolt"},
    {"battery.25percent", "battery-25percent"},
    {"battery.50percent", "battery-50percent"},
    {"battery.75percent", "battery-75percent"},
    {"bell", "bell"},
    {"bell.fill", "bell-fill"},
    {"bell.slash", "bell-slash"},
    {"bolt.batteryblock", "bolt-batteryblock"},
    {"bolt.fill", "bolt-fill"},
    {"brain.head.profile", "brain-head-profile"},
    {"calendar", "calendar"},
    {"calendar.badge.exclamationmark", "calendar-badge-exclamationmark"},
    {"camera", "camera"},
    {"camera.fill", "camera-fill"},
    {"camera.viewfinder", "camera-viewfinder"},
    {"character.cursor.ibeam", "character-cursor-ibeam"},
    {"chart.pie", "chart-pie"},
    {"checkmark", "checkmark"},
    {"checkmark.circle.fill", "checkmark-circle-fill"},
    {"checkmark.seal.fill", "checkmark-seal-fill"},
    {"chevron.down", "chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.left.forwardslash.chevron.right", "chevron-left-forwardslash-chevron-right"},
    {"chevron.right", "chevron-right"},
    {"chevron.up", "chevron-up"},
    {"circle.fill", "circle-fill"},
    {"circle.grid.2x1", "circle-grid-2x1"},
    // The default profile's symbol: a grid of four rings this small reads as a key glyph, so a person.
    {"circle.grid.2x2", "person-crop-circle"},
    {"cloud.bolt.fill", "cloud-bolt-fill"},
    {"cloud.bolt.rain.fill", "cloud-bolt-rain-fill"},
    {"cloud.drizzle.fill", "cloud-drizzle-fill"},
    {"cloud.fill", "cloud-fill"},
    {"cloud.fog.fill", "cloud-fog-fill"},
    {"cloud.heavyrain.fill", "cloud-heavyrain-fill"},
    {"cloud.moon.fill", "cloud-moon-fill"},
    {"cloud.rain.fill", "cloud-rain-fill"},
    {"cloud.snow.fill", "cloud-snow-fill"},
    {"cloud.sun.fill", "cloud-sun-fill"},
    {"cloud.sun.rain.fill", "cloud-sun-rain-fill"},
    // The other desktop's command-key glyph means nothing here: a keyboard stands for it.
    {"command", "keyboard-fill"},
    {"computermouse.fill", "computermouse-fill"},
    {"cpu", "cpu"},
    {"cup.and.saucer", "cup-and-saucer"},
    {"cup.and.saucer.fill", "cup-and-saucer-fill"},
    {"cursorarrow.motionlines", "cursorarrow-motionlines"},
    {"display", "display"},
    {"doc", "doc"},
    {"doc.on.clipboard", "doc-on-clipboard-fill"},
    {"doc.on.clipboard.fill", "doc-on-clipboard-fill"},
    {"doc.on.doc", "doc-on-doc"},
    {"doc.on.doc.fill", "doc-on-doc-fill"},
    {"doc.richtext", "doc-richtext"},
    {"doc.text", "doc-text"},
    {"doc.zipper", "doc"},
    {"dot.radiowaves.left.and.right", "dot-radiowaves-left-and-right"},
    {"exclamationmark.triangle", "exclamationmark-triangle-fill"},
    {"exclamationmark.triangle.fill", "exclamationmark-triangle-fill"},
    {"eye", "eye"},
    {"eye.fill", "eye-fill"},
    {"eye.slash", "eye-slash"},
    {"eye.trianglebadge.exclamationmark.fill", "eye-trianglebadge-exclamationmark-fill"},
    {"film", "film"},
    {"flag.fill", "flag-fill"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-badge-plus"},
    {"folder.fill", "folder-fill"},
    {"forward.end.fill", "forward-end-fill"},
    {"forward.fill", "forward-fill"},
    {"gamecontroller.fill", "gamecontroller-fill"},
    {"gauge.with.dots.needle.33percent", "gauge-with-dots-needle-33percent"},
    {"gauge.with.dots.needle.67percent", "gauge-with-dots-needle-33percent"},
    {"gearshape", "gearshape"},
    {"gobackward.10", "gobackward-10"},
    {"goforward.10", "goforward-10"},
    {"hammer", "hammer"},
    {"hand.draw", "hand-draw"},
    {"headphones", "headphones"},
    {"hifispeaker", "hifispeaker"},
    {"hifispeaker.fill", "hifispeaker"},
    {"hourglass", "hourglass"},
    {"house.fill", "house-fill"},
    {"internaldrive", "internaldrive"},
    {"keyboard.badge.ellipsis", "keyboard-badge-ellipsis"},
    {"keyboard.fill", "keyboard-fill"},
    {"laptopcomputer", "laptopcomputer"},
    {"link", "link"},
    {"link.badge.plus", "link"},
    {"location.slash", "location-slash"},
    {"lock", "lock"},
    {"lock.fill", "lock-fill"},
    {"lock.shield", "lock-shield"},
    {"magnifyingglass", "magnifyingglass"},
    {"memorychip", "memorychip"},
    {"mic", "mic"},
    {"minus", "minus"},
    {"minus.circle", "minus-circle"},
    {"moon.fill", "moon-fill"},
    {"moon.stars.fill", "moon-stars-fill"},
    {"moon.zzz", "moon-zzz"},
    {"music.note", "music-note"},
    {"note.text", "note-text"},
    {"number", "number"},
    {"paintpalette", "paintpalette"},
    {"pause.circle", "pause-circle"},
    {"pause.circle.fill", "pause-circle-fill"},
    {"pause.fill", "pause-fill"},
    {"pencil", "pencil"},
    {"pencil.tip.crop.circle", "pencil-tip-crop-circle"},
    {"person.crop.circle", "person-crop-circle"},
    {"person.crop.rectangle", "person-crop-rectangle"},
    {"person.crop.rectangle.stack", "person-crop-rectangle-stack"},
    {"photo", "photo"},
    {"photo.stack", "photo-stack"},
    {"pin", "pin"},
    {"pin.fill", "pin-fill"},
    {"pip", "pip"},
    {"pip.fill", "pip-fill"},
    {"play.fill", "play-fill"},
    {"play.rectangle", "play-rectangle"},
    {"play.rectangle.fill", "play-rectangle-fill"},
    {"playpause", "playpause"},
    {"plus", "plus"},
    {"point.3.connected.trianglepath.dotted", "point-3-connected-trianglepath-dotted"},
    {"questionmark.app", "questionmark-app"},
    {"quote.bubble", "quote-bubble"},
    {"rectangle.and.hand.point.up.left.fill", "trackpad-fill"},
    {"rectangle.badge.plus", "rectangle-badge-plus"},
    {"rectangle.bottomhalf.inset.filled", "rectangle-bottomhalf-inset-filled"},
    {"rectangle.dashed.badge.record", "rectangle-dashed-badge-record"},
    {"rectangle.lefthalf.inset.filled", "rectangle-lefthalf-inset-filled"},
    {"rectangle.righthalf.inset.filled", "rectangle-righthalf-inset-filled"},
    {"rectangle.topthird.inset.filled", "rectangle-topthird-inset-filled"},
    {"repeat", "repeat"},
    {"repeat.1", "repeat-1"},
    {"scissors", "scissors"},
    {"shuffle", "shuffle"},
    {"slider.horizontal.3", "slider-horizontal-3"},
    {"smallcircle.filled.circle", "smallcircle-filled-circle"},
    {"sparkle", "sparkles"},
    {"sparkles", "sparkles"},
    {"sparkles.rectangle.stack", "sparkles-rectangle-stack"},
    {"speaker.slash.fill", "speaker-slash-fill"},
    {"speaker.wave.1.fill", "speaker-wave-1-fill"},
    {"speaker.wave.2", "speaker-wave-2-fill"},
    {"speaker.wave.2.bubble", "speaker-wave-2-bubble"},
    {"speaker.wave.2.fill", "speaker-wave-2-fill"},
    {"speaker.wave.3.fill", "speaker-wave-3-fill"},
    {"square.and.arrow.up", "square-and-arrow-up"},
    {"square.grid.2x2", "square-grid-2x2"},
    {"square.grid.3x3.fill", "square-grid-3x3-fill"},
    {"square.on.square.dashed", "square-on-square-dashed"},
    {"square.split.2x1", "square-split-2x1"},
    {"star", "star"},
    {"stop.fill", "stop-fill"},
    {"stopwatch", "stopwatch"},
    {"sun.max.fill", "sun-max-fill"},
    {"text.alignleft", "text-alignleft"},
    {"text.badge.xmark", "text-badge-xmark"},
    {"text.magnifyingglass", "text-magnifyingglass"},
    {"text.viewfinder", "text-alignleft"},
    {"textformat", "textformat"},
    {"timer", "timer"},
    {"trash", "trash"},
    {"tray.and.arrow.down", "tray-and-arrow-down"},
    {"tray.and.arrow.down.fill", "tray-and-arrow-down-fill"},
    {"tray.full", "tray-full-fill"},
    {"tray.full.fill", "tray-full-fill"},
    {"tv", "tv"},
    {"video", "video"},
    {"video.fill", "video-fill"},
    {"wand.and.stars", "sparkles"},
    {"waveform", "waveform"},
    {"wrench.and.screwdriver", "wrench-and-screwdriver"},
    {"xmark", "xmark"},
    {"xmark.circle", "xmark-circle"},
    {"xmark.octagon.fill", "xmark-octagon-fill"},
};

constexpr std::string_view kFallback = "symbol-fallback";

constexpr std::string_view kFill = ".fill";
constexpr std::string_view kCircle = ".circle";

QString pathOf(std::string_view file) {
    return QStringLiteral(":/symbols/") + QString::fromUtf8(file.data(), qsizetype(file.size())) +
           QStringLiteral(".svg");
}

// Rendered images by path, pixel size and colour; small and bounded.
QHash<QString, QImage>& cache() {
    static QHash<QString, QImage> images;
    return images;
}

}  // namespace

namespace SymbolTable {

std::optional<std::string_view> nearest(std::string_view name) {
    if (const auto it = kIcons.find(name); it != kIcons.end()) return it->first;
    std::string_view stem = name;
    const bool fill = stem.ends_with(kFill);
    if (fill) stem.remove_suffix(kFill.size());
    const bool circle = stem.ends_with(kCircle);
    if (circle) stem.remove_suffix(kCircle.size());
    const auto variant = [stem](bool withCircle, bool withFill) {
        return std::string(stem) + std::string(withCircle ? kCircle : "") + std::string(withFill ? kFill : "");
    };
    for (const auto& [withCircle, withFill] :
         {std::pair{circle, !fill}, std::pair{!circle, fill}, std::pair{!circle, !fill}})
        if (const auto it = kIcons.find(variant(withCircle, withFill)); it != kIcons.end()) return it->first;
    return std::nullopt;
}

bool contains(std::string_view name) { return nearest(name).has_value(); }

std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& [name, file] : kIcons) all.emplace_back(name);
    return all;
}

QString iconPath(std::string_view name) {
    const std::optional<std::string_view> drawn = nearest(name);
    return pathOf(drawn ? kIcons.at(*drawn) : kFallback);
}

QString fallbackPath() { return pathOf(kFallback); }

double boxSize(double pointSize) { return std::round(std::max(pointSize, 1.0) * 1.3); }

QImage image(std::string_view name, double pointSize, const QColor& color, double devicePixelRatio) {
    const double ratio = std::max(devicePixelRatio, 1.0);
    const int pixels = std::max(1, int(std::lround(boxSize(pointSize) * ratio)));
    const QString path = iconPath(name);
    const QString key =
        path + QLatin1Char('|') + QString::number(pixels) + QLatin1Char('|') + QString::number(color.rgba(), 16);
    QHash<QString, QImage>& images = cache();
    if (const auto it = images.constFind(key); it != images.constEnd()) return *it;

    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QSvgRenderer renderer(path);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The icons are drawn in black: keep their coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(ratio);
    if (images.size() > 512) images.clear();
    images.insert(key, result);
    return result;
}

QIcon icon(std::string_view name, double pointSize, const QColor& color) {
    QIcon result;
    for (double ratio : {1.0, 2.0}) result.addPixmap(QPixmap::fromImage(image(name, pointSize, color, ratio)));
    return result;
}

QIcon icon(std::string_view name, double pointSize) {
    return icon(name, pointSize, QGuiApplication::palette().color(QPalette::WindowText));
}

void paint(QPainter& painter, const QRectF& rect, std::string_view name, double pointSize, const QColor& color) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage symbol = image(name, pointSize, color, ratio);
    const double side = boxSize(pointSize);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawImage(target, symbol);
}

}  // namespace SymbolTable

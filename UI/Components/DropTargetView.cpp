#include "UI/Components/DropTargetView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <utility>

namespace {

DropTargetView::MimeConversion& givenConversion() {
    static DropTargetView::MimeConversion conversion;
    return conversion;
}

}  // namespace

DropTargetView::DropTargetView(QWidget* parent) : QWidget(parent) {}

const DropTargetView::MimeConversion& DropTargetView::mimeConversion() { return givenConversion(); }

DropTargetView::ScopedMimeConversion::ScopedMimeConversion(MimeConversion conversion)
    : previous_(std::exchange(givenConversion(), std::move(conversion))) {}

DropTargetView::ScopedMimeConversion::~ScopedMimeConversion() { givenConversion() = std::move(previous_); }

QStringList DropTargetView::acceptedTypes() {
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain"), QStringLiteral("image/png"),
            QStringLiteral("image/tiff")};
}

void DropTargetView::registerForDraggedTypes(const QStringList& types) {
    registeredTypes_ = types;
    setAcceptDrops(!types.isEmpty());
}

bool DropTargetView::comesFromTile(const QMimeData* data) {
    return data && data->hasFormat(QString::fromLatin1(kTileDragType));
}

bool DropTargetView::welcomes(const QDropEvent& event) const {
    const QMimeData* mime = event.mimeData();
    if (!mime) return false;
    bool registered = false;
    for (const QString& type : registeredTypes_) registered = registered || mime->hasFormat(type);
    if (!registered) return false;
    if (!acceptsOwnTiles && comesFromTile(mime)) return false;
    return onDrop && mimeConversion().contentsOf;
}

void DropTargetView::dragEnterEvent(QDragEnterEvent* event) {
    if (!welcomes(*event)) {
        event->ignore();
        return;
    }
    if (onDragEnter) onDragEnter();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropTargetView::dragMoveEvent(QDragMoveEvent* event) {
    if (!welcomes(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropTargetView::dragLeaveEvent(QDragLeaveEvent* event) {
    if (onDragExit) onDragExit();
    event->accept();
}

void DropTargetView::dropEvent(QDropEvent* event) {
    const bool fromTile = !acceptsOwnTiles && comesFromTile(event->mimeData());
    bool taken = false;
    const auto& contentsOf = mimeConversion().contentsOf;
    if (!fromTile && onDrop && contentsOf && event->mimeData()) taken = onDrop(contentsOf(*event->mimeData()));
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    if (onDragExit) onDragExit();
}

#include "UI/Components/DropTargetView.h"

#include "Platform/Qt/QtPasteboard.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

DropTargetView::DropTargetView(QWidget* parent) : QWidget(parent) {}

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
    return static_cast<bool>(onDrop);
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
    if (!fromTile && onDrop && event->mimeData()) taken = onDrop(QtPasteboard::contentsOf(*event->mimeData()));
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    if (onDragExit) onDragExit();
}

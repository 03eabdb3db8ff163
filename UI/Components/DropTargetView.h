#pragma once

// A view that takes drags for the shelf. It decides only whether a drag is
// welcome and hands the drag's entry, exit and drop to callbacks set by its
// owner: the island's canvas, the floating shelf panel and the destination
// chips. It offers the copy operation only, and refuses drags that start on
// the shelf's own tiles unless `acceptsOwnTiles` is set, so a tile dragged
// out of the shelf is not dropped straight back onto it.
//
// The owner calls registerForDraggedTypes(acceptedTypes()) after creating
// it; drags that carry none of the registered types are never seen. Without
// an `onDrop` every drag is refused. A drag that ends in a drop also ends
// with `onDragExit`, so owners clear their highlight in one place.
//
// Drops, and the drags the shelf's tiles start, go through one conversion
// between Qt's mime data and PasteboardContents, the platform's: App/ gives it
// (ScopedMimeConversion) before the first view exists, tests give it too.
// While none is given every drag is refused.

#include "Platform/PasteboardContents.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QDropEvent;
class QMimeData;

class DropTargetView : public QWidget {
    Q_OBJECT

public:
    explicit DropTargetView(QWidget* parent = nullptr);

    std::function<void()> onDragEnter;
    std::function<void()> onDragExit;
    std::function<bool(const PasteboardContents&)> onDrop;
    bool acceptsOwnTiles = false;

    // The mime types the shelf takes, in order: URLs (file URLs and links
    // share text/uri-list here), plain text, PNG, TIFF. X11 drags carry no
    // file promises, so no promise types follow.
    static QStringList acceptedTypes();
    void registerForDraggedTypes(const QStringList& types);

    // The mime type a shelf tile's drag carries, in this program and to others.
    static constexpr const char* kTileDragType = "application/x-korvid-shelf-tile";
    // Whether the drag started on a shelf tile.
    static bool comesFromTile(const QMimeData* data);

    struct MimeConversion {
        std::function<PasteboardContents(const QMimeData&)> contentsOf;
        // New mime data holding `contents`; the caller owns it.
        std::function<QMimeData*(const PasteboardContents&)> mimeDataFor;
    };
    // The conversion given now; its functions are empty while none is.
    static const MimeConversion& mimeConversion();

    // Gives the conversion for its own lifetime, then puts back the one before.
    class [[nodiscard]] ScopedMimeConversion {
    public:
        explicit ScopedMimeConversion(MimeConversion conversion);
        ~ScopedMimeConversion();
        ScopedMimeConversion(const ScopedMimeConversion&) = delete;
        ScopedMimeConversion& operator=(const ScopedMimeConversion&) = delete;

    private:
        MimeConversion previous_;
    };

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool welcomes(const QDropEvent& event) const;

    QStringList registeredTypes_;
};

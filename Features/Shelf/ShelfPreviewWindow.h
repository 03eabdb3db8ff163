#pragma once

// A window that previews the shelf's files one at a time: pictures (turned
// the way their orientation tag says), PDF pages (rendered by the shelf's
// PDF reader), text files (the first MiB, read-only), and for anything else
// the file type's icon, its name and size with an "Open" button. Left and
// Right page through the files, Up and Down through a PDF's pages, Escape
// closes.
//
// A picture is shown at its own size (one of its pixels per point), centred,
// and scaled down to fit when the window is smaller; it is never enlarged.
// Given the island's window, the preview opens clear of it: centred across
// the screen, below the island.

#include <QRect>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class PdfDocument;
class PdfDocuments;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ShelfPreviewPicture;
class Workspace;

class ShelfPreviewWindow : public QWidget {
    Q_OBJECT

public:
    enum class Mode { image, pdf, text, other };

    ShelfPreviewWindow(PdfDocuments& pdfs, Workspace& workspace, QWidget* parent = nullptr);
    ~ShelfPreviewWindow() override;

    // Shows the files from the first on; nothing for an empty list. A window
    // that is not open yet opens clear of `island` (the island's window, in
    // screen coordinates) on `screen` (the screen's available area).
    void present(const std::vector<std::filesystem::path>& files, std::optional<QRect> island = std::nullopt,
                 std::optional<QRect> screen = std::nullopt);

    // Where a window of `size` opens on `screen` clear of `island`: centred
    // across the screen with its top a margin below the island, as tall as the
    // room there allows (never taller than `size`).
    static QRect placement(QSize size, const QRect& island, const QRect& screen);

    void showFile(std::size_t index);
    void showPage(int page);

    std::size_t fileIndex() const { return index_; }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    Mode mode() const { return mode_; }
    int page() const { return page_; }
    int pageCount() const;
    QString caption() const;
    // What the image area shows (pictures and PDF pages), and the text shown.
    QImage shownImage() const { return image_; }
    QString shownText() const;
    // Where the picture is drawn, in the window's coordinates (empty without one).
    QRect pictureRect() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateImage();

    PdfDocuments& pdfs_;
    Workspace& workspace_;
    std::vector<std::filesystem::path> files_;
    std::size_t index_ = 0;
    Mode mode_ = Mode::other;
    std::unique_ptr<PdfDocument> pdf_;
    int page_ = 0;
    QImage image_;

    QLabel* title_;
    QStackedWidget* stack_;
    ShelfPreviewPicture* picture_;
    QPlainTextEdit* text_;
    QWidget* other_;
    QLabel* otherIcon_;
    QLabel* otherName_;
    QLabel* otherSize_;
    QLabel* pageLabel_;
};

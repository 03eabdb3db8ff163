#pragma once

// A window that previews the shelf's files one at a time: pictures (turned
// the way their orientation tag says), PDF pages (rendered by the shelf's
// PDF reader), text files (the first MiB, read-only), and for anything else
// the file type's icon, its name and size with an "Open" button. Left and
// Right page through the files, Up and Down through a PDF's pages, Escape
// closes.

#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

class PdfDocument;
class PdfDocuments;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class Workspace;

class ShelfPreviewWindow : public QWidget {
    Q_OBJECT

public:
    enum class Mode { image, pdf, text, other };

    ShelfPreviewWindow(PdfDocuments& pdfs, Workspace& workspace, QWidget* parent = nullptr);
    ~ShelfPreviewWindow() override;

    // Shows the files from the first on; nothing for an empty list.
    void present(const std::vector<std::filesystem::path>& files);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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
    QLabel* picture_;
    QPlainTextEdit* text_;
    QWidget* other_;
    QLabel* otherIcon_;
    QLabel* otherName_;
    QLabel* otherSize_;
    QLabel* pageLabel_;
};

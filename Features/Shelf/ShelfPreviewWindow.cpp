#include "Features/Shelf/ShelfPreviewWindow.h"

#include "Features/Shelf/ShelfViewSupport.h"
#include "Platform/EngineUnavailable.h"
#include "Platform/OwnWindows.h"
#include "Platform/PdfDocuments.h"
#include "Platform/Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr qint64 kTextLimit = 1024 * 1024;

constexpr int kIslandGap = 12;  // points between the island and the window
constexpr int kShortestWindow = 240;  // below this the window may cover the island

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// The picture at its own size, centred, scaled down to what fits.
class ShelfPreviewPicture final : public QWidget {
public:
    explicit ShelfPreviewPicture(QWidget* parent) : QWidget(parent) { setMinimumSize(1, 1); }

    void setImage(const QImage& image) {
        image_ = image;
        scaled_ = QImage();
        update();
    }

    QRect pictureRect() const {
        if (image_.isNull()) return {};
        QSize shown = image_.size();
        if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect target = pictureRect();
        if (target.isEmpty()) return;
        QPainter painter(this);
        // Scaled once per size and pixel ratio, smoothly; a picture at its own
        // size is drawn as it is.
        const double ratio = painter.device()->devicePixelRatioF();
        const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
        if (pixels == image_.size()) {
            painter.drawImage(target, image_);
            return;
        }
        if (scaled_.size() != pixels) scaled_ = image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target, scaled_);
    }

private:
    QImage image_;
    QImage scaled_;
};

ShelfPreviewWindow::ShelfPreviewWindow(PdfDocuments& pdfs, Workspace& workspace, QWidget* parent)
    : QWidget(parent, Qt::Window), pdfs_(pdfs), workspace_(workspace) {
    setWindowTitle(ShelfViewSupport::localized("Preview"));
    resize(720, 560);
    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);

    stack_ = new QStackedWidget(this);
    picture_ = new ShelfPreviewPicture(stack_);
    text_ = new QPlainTextEdit(stack_);
    text_->setReadOnly(true);
    text_->setFocusPolicy(Qt::NoFocus);
    other_ = new QWidget(stack_);
    auto* otherColumn = new QVBoxLayout(other_);
    otherColumn->addStretch(1);
    otherIcon_ = new QLabel(other_);
    otherIcon_->setAlignment(Qt::AlignCenter);
    otherName_ = new QLabel(other_);
    otherName_->setAlignment(Qt::AlignCenter);
    otherSize_ = new QLabel(other_);
    otherSize_->setAlignment(Qt::AlignCenter);
    auto* open = new QPushButton(ShelfViewSupport::localized("Open"), other_);
    connect(open, &QPushButton::clicked, this, [this] {
        if (index_ < files_.size()) workspace_.openFile(files_[index_]);
    });
    otherColumn->addWidget(otherIcon_);
    otherColumn->addWidget(otherName_);
    otherColumn->addWidget(otherSize_);
    otherColumn->addWidget(open, 0, Qt::AlignCenter);
    otherColumn->addStretch(1);
    stack_->addWidget(picture_);
    stack_->addWidget(text_);
    stack_->addWidget(other_);
    column->addWidget(stack_, 1);

    pageLabel_ = new QLabel(this);
    pageLabel_->setAlignment(Qt::AlignCenter);
    column->addWidget(pageLabel_);

    // Escape closes the preview: while it is open, the island leaves the key to it.
    create();
    if (QWindow* window = windowHandle()) window->setProperty(OwnWindows::kTakesKeysWhileShownProperty, true);
}

ShelfPreviewWindow::~ShelfPreviewWindow() = default;

void ShelfPreviewWindow::present(const std::vector<std::filesystem::path>& files, std::optional<QRect> island,
                                 std::optional<QRect> screen) {
    if (files.empty()) return;
    files_ = files;
    showFile(0);
    if (!isVisible() && island && screen) setGeometry(placement(size(), *island, *screen));
    show();
    raise();
    activateWindow();
}

QRect ShelfPreviewWindow::placement(QSize size, const QRect& island, const QRect& screen) {
    const int width = std::min(size.width(), screen.width());
    const int left = screen.left() + (screen.width() - width) / 2;
    const int below = std::max(island.bottom() + 1 + kIslandGap, screen.top());
    const int room = screen.bottom() + 1 - below;
    if (room < std::min(size.height(), kShortestWindow)) {
        // No room below the island: centred on the screen.
        const int height = std::min(size.height(), screen.height());
        return {left, screen.top() + (screen.height() - height) / 2, width, height};
    }
    return {left, below, width, std::min(size.height(), room)};
}

QRect ShelfPreviewWindow::pictureRect() const {
    if ((mode_ != Mode::image && mode_ != Mode::pdf) || stack_->currentWidget() != picture_) return {};
    const QRect rect = picture_->pictureRect();
    return rect.isNull() ? rect : rect.translated(picture_->mapTo(this, QPoint(0, 0)));
}

int ShelfPreviewWindow::pageCount() const { return pdf_ ? pdf_->pageCount() : 0; }

QString ShelfPreviewWindow::caption() const { return title_->text(); }

QString ShelfPreviewWindow::shownText() const { return mode_ == Mode::text ? text_->toPlainText() : QString(); }

void ShelfPreviewWindow::showFile(std::size_t index) {
    if (files_.empty()) return;
    index_ = std::min(index, files_.size() - 1);
    const std::filesystem::path& file = files_[index_];
    const QString path = qpath(file);
    pdf_.reset();
    page_ = 0;
    image_ = QImage();
    title_->setText(QStringLiteral("%1 — %2 / %3")
                        .arg(QString::fromStdString(file.filename().string()))
                        .arg(index_ + 1)
                        .arg(files_.size()));
    pageLabel_->clear();

    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("application/pdf")) || type.name() == QStringLiteral("application/pdf")) {
        try {
            pdf_ = pdfs_.open(file);
        } catch (const EngineUnavailable&) {
            pdf_.reset();  // shown like a file that has no preview
        }
        if (pdf_ && pdf_->pageCount() > 0) {
            mode_ = Mode::pdf;
            showPage(0);
            return;
        }
        pdf_.reset();
    } else if (type.name().startsWith(QStringLiteral("image/"))) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            mode_ = Mode::image;
            image_ = picture;
            stack_->setCurrentWidget(picture_);
            updateImage();
            return;
        }
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly)) {
            mode_ = Mode::text;
            text_->setPlainText(QString::fromUtf8(in.read(kTextLimit)));
            stack_->setCurrentWidget(text_);
            return;
        }
    }
    mode_ = Mode::other;
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    otherIcon_->setPixmap(icon.pixmap(96, 96));
    otherName_->setText(QString::fromStdString(file.filename().string()));
    otherSize_->setText(QLocale().formattedDataSize(QFileInfo(path).size()));
    stack_->setCurrentWidget(other_);
}

void ShelfPreviewWindow::showPage(int page) {
    if (!pdf_) return;
    page_ = std::clamp(page, 0, pdf_->pageCount() - 1);
    const auto rendered = pdf_->renderPage(page_, 1.5);
    image_ = rendered ? ShelfViewSupport::imageOf(*rendered) : QImage();
    pageLabel_->setText(ShelfViewSupport::localized("Page %1 of %2").arg(page_ + 1).arg(pdf_->pageCount()));
    stack_->setCurrentWidget(picture_);
    updateImage();
}

void ShelfPreviewWindow::updateImage() { picture_->setImage(image_); }

void ShelfPreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Right:
        if (index_ + 1 < files_.size()) showFile(index_ + 1);
        break;
    case Qt::Key_Left:
        if (index_ > 0) showFile(index_ - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: showPage(page_ + 1); break;
    case Qt::Key_Up:
    case Qt::Key_PageUp: showPage(page_ - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

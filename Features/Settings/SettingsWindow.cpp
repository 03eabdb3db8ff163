#include "Features/Settings/SettingsWindow.h"

#include "Features/Settings/SettingsForm.h"
#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/SettingsWheelGuard.h"
#include "Services/Settings/SettingsNavigation.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QIcon symbolIcon(SettingsPage page, const QColor& color) {
    QIcon icon;
    for (double ratio : {1.0, 2.0}) {
        icon.addPixmap(QPixmap::fromImage(SymbolTable::image(SettingsPageSupport::symbol(page), 12, color, ratio)));
        // On the selection highlight the symbol takes the highlighted text's colour.
        icon.addPixmap(
            QPixmap::fromImage(SymbolTable::image(SettingsPageSupport::symbol(page), 12,
                                                  QApplication::palette().color(QPalette::HighlightedText), ratio)),
            QIcon::Selected);
    }
    return icon;
}

// The sidebar's list. The user moves its selection from row to row and never
// empties it: a press on the empty space under the rows, and a Ctrl+click or
// Ctrl+Space on the selected row, leave the selection as it is.
class Sidebar final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
        if (!index.isValid() || (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
};

}  // namespace

SettingsWindow::SettingsWindow(SettingsNavigation& navigation, QWidget* parent)
    : QWidget(parent, Qt::Window),
      navigation_(navigation),
      sidebar_(new Sidebar(this)),
      title_(new QLabel(this)),
      detail_(new QVBoxLayout) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(SettingsForm::text("Korvid Settings"));
    setFixedSize(width, height);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sidebar_->setFixedWidth(sidebarWidth);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(18, 18));
    sidebar_->setSpacing(1);
    sidebar_->setStyleSheet(QStringLiteral("QListWidget { padding: 8px 4px; }"));
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QColor iconColor = DesignTokens::FormPalette::symbol;
    for (SettingsPage page : SettingsPageSupport::allPages()) {
        auto* item = new QListWidgetItem(symbolIcon(page, iconColor),
                                         SettingsForm::text(SettingsPageSupport::title(page)), sidebar_);
        item->setData(Qt::UserRole, static_cast<int>(page));
        item->setSizeHint(QSize(sidebarWidth - 16, 26));
    }
    QPalette sidebarPalette = sidebar_->palette();
    sidebarPalette.setColor(QPalette::Base, palette().color(QPalette::Window).darker(104));
    sidebar_->setPalette(sidebarPalette);
    layout->addWidget(sidebar_);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 4);
    titleFont.setWeight(QFont::Bold);
    title_->setFont(titleFont);
    title_->setContentsMargins(22, 14, 20, 4);
    title_->setObjectName(QStringLiteral("settingsPageTitle"));
    right->addWidget(title_);
    right->addLayout(detail_, 1);
    layout->addLayout(right, 1);

    connect(sidebar_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto chosen = sidebar_->selectedItems();
        if (chosen.isEmpty()) {
            navigation_.page.set(std::nullopt);
            return;
        }
        navigation_.page.set(static_cast<SettingsPage>(chosen.front()->data(Qt::UserRole).toInt()));
    });
    new SettingsWheelGuard(*this);
    followed_ = navigation_.page.sink([this](const std::optional<SettingsPage>& page) { follow(page); });
}

QString SettingsWindow::pageTitle() const { return title_->text(); }

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control did not take come here.
    const bool closeKey = event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_W) ||
                          event->matches(QKeySequence::Close);
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || closeKey) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::follow(const std::optional<SettingsPage>& page) {
    {
        const QSignalBlocker quiet(sidebar_);
        if (page)
            sidebar_->setCurrentRow(static_cast<int>(*page), QItemSelectionModel::ClearAndSelect);
        else
            sidebar_->selectionModel()->clear();  // no row selected nor current: none looks chosen
    }
    title_->setText(page ? SettingsForm::text(SettingsPageSupport::title(*page)) : QString());

    const SettingsPage shown = page.value_or(SettingsPage::general);
    if (pageView_ && shown == shownPage_) return;
    if (QWidget* old = pageView_.data()) {
        detail_->removeWidget(old);
        delete old;  // its state goes with it
    }
    shownPage_ = shown;
    QWidget* view = SettingsPages::make(shown);
    view->setParent(this);
    detail_->addWidget(view, 1);
    view->show();
    pageView_ = view;
}

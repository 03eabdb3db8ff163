#include "Features/Watch/WatchEditorView.h"

#include "Features/Watch/RegionPicker.h"
#include "Features/Watch/WatchEditorStyle.h"
#include "Features/Watch/WatchGalleryView.h"
#include "Features/Watch/WatchRuleForm.h"
#include "Platform/Workspace.h"
#include "Services/Watch/WatchEditorModel.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/SymbolView.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using LabelSupport::localized;

// The icon of an application's desktop entry (Icon=: a theme name or a path); null without one.
QIcon applicationIcon(Workspace& workspace, const std::optional<WatchWindow::Application>& application) {
    if (!application) return {};
    const auto entry = workspace.application(application->bundleID);
    return entry ? ApplicationIcon::named(entry->icon) : QIcon();
}

}  // namespace

// ---- permission

WatchPermissionScreen::WatchPermissionScreen(WatchEditorModel& model, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    column->addStretch(1);
    const QColor text = palette().color(QPalette::WindowText);
    auto* symbol = new SymbolView("rectangle.dashed.badge.record", 36, text, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = WatchEditorStyle::label(localized("Watching needs Screen Recording permission"),
                                          WatchEditorStyle::title3(), false, this);
    column->addWidget(title, 0, Qt::AlignHCenter);
    explanation_ = WatchEditorStyle::label(localized("Korvid reads only the region you choose, every 1–2 seconds, on "
                                                     "this computer. Frames are never saved or sent anywhere."),
                                           font(), true, this);
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignHCenter);
    explanation_->setMaximumWidth(420);
    // Wrapped texts take the whole row (an aligned label would keep one line).
    auto* explanationRow = new QHBoxLayout;
    explanationRow->addStretch(1);
    explanationRow->addWidget(explanation_, 100);
    explanationRow->addStretch(1);
    column->addLayout(explanationRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    grant_ = new QPushButton(localized("Grant Access…"), this);
    grant_->setDefault(true);
    cancel_ = new QPushButton(localized("Cancel"), this);
    buttons->addWidget(grant_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* caption = WatchEditorStyle::label(
        localized("Region watches need an X11 session: Wayland does not let Korvid read other windows."),
        WatchEditorStyle::caption(), true, this);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    column->addStretch(1);
    connect(grant_, &QPushButton::clicked, this, [&model] { model.requestPermission(); });
    connect(cancel_, &QPushButton::clicked, this, [&model] { model.close(); });
}

// ---- window list

WatchWindowList::WatchWindowList(WatchEditorModel& model, Workspace& workspace, QWidget* parent)
    : QWidget(parent), model_(model), workspace_(workspace) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    auto* header = WatchEditorStyle::label(localized("Choose a window"), WatchEditorStyle::caption(), true, this);
    header->setContentsMargins(10, 0, 0, 0);
    column->addWidget(header);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(16, 16));
    column->addWidget(list_, 1);
    // The selection, not the current row: the list makes its first row
    // current when it takes the focus, which chooses nothing.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = list_->selectedItems();
        if (selected.isEmpty()) return;
        const int row = list_->row(selected.front());
        if (row < 0 || row >= static_cast<int>(shown_.size())) return;
        if (model_.selectedID() == shown_[static_cast<size_t>(row)]) return;
        model_.select(shown_[static_cast<size_t>(row)]);
    });
}

int WatchWindowList::rowOf(std::uint32_t windowID) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] == windowID) return static_cast<int>(i);
    return -1;
}

void WatchWindowList::refresh() {
    const auto& windows = model_.windows();
    std::vector<std::uint32_t> ids;
    for (const WatchWindow& window : windows) ids.push_back(window.windowID);
    const QSignalBlocker blocker(list_);
    if (ids != shown_) {
        list_->clear();
        shown_ = ids;
        const QColor secondary = WatchEditorStyle::secondary(this);
        for (const WatchWindow& window : windows) {
            auto* item = new QListWidgetItem(list_);
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(6, 3, 6, 3);
            line->setSpacing(6);
            const QIcon icon = applicationIcon(workspace_, window.application);
            if (!icon.isNull()) {
                auto* iconLabel = new QLabel(row);
                iconLabel->setPixmap(icon.pixmap(16, 16));
                iconLabel->setFixedSize(16, 16);
                iconLabel->setScaledContents(true);
                iconLabel->setObjectName(QStringLiteral("applicationIcon"));
                line->addWidget(iconLabel, 0, Qt::AlignVCenter);
            }
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* app = WatchEditorStyle::label(
                LabelSupport::text(window.application ? window.application->name : std::string("?")),
                WatchEditorStyle::caption(), false, row);
            WatchEditorStyle::setTextColor(app, secondary);
            auto* title = WatchEditorStyle::label(LabelSupport::text(window.title.value_or("")), font(), false, row);
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(app);
            texts->addWidget(title);
            line->addLayout(texts, 1);
            item->setSizeHint(row->sizeHint());
            item->setData(Qt::UserRole, static_cast<qulonglong>(window.windowID));
            item->setToolTip(LabelSupport::text(window.title.value_or("")));
            list_->setItemWidget(item, row);
        }
    }
    const int row = model_.selectedID() ? rowOf(*model_.selectedID()) : -1;
    if (row < 0)
        list_->clearSelection();
    else if (!list_->item(row)->isSelected())
        list_->setCurrentRow(row);
}

// ---- editor

WatchEditorView::WatchEditorView(std::unique_ptr<WatchEditorModel> model, Workspace& workspace, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    stack_ = new QStackedLayout(this);
    permission_ = new WatchPermissionScreen(*model_, this);
    gallery_ = new WatchGalleryView(*model_, this);
    editor_ = new QWidget(this);
    auto* editorLayout = new QHBoxLayout(editor_);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, editor_);
    split_->setChildrenCollapsible(false);
    windowList_ = new WatchWindowList(*model_, workspace, split_);
    windowList_->setMinimumWidth(220);
    windowList_->setMaximumWidth(260);
    auto* right = new QWidget(split_);
    right->setMinimumWidth(520);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(12, 12, 12, 12);
    rightColumn->setSpacing(10);
    picker_ = new RegionPicker(*model_, right);
    form_ = new WatchRuleForm(*model_, right);
    rightColumn->addWidget(picker_, 1);
    rightColumn->addWidget(form_, 0);
    split_->addWidget(windowList_);
    split_->addWidget(right);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({240, 640});
    editorLayout->addWidget(split_);
    stack_->addWidget(permission_);
    stack_->addWidget(gallery_);
    stack_->addWidget(editor_);

    subscription_ = model_->changes().sink([this](const auto&) { refresh(); });
    refresh();
}

WatchEditorView::~WatchEditorView() {
    subscription_.cancel();
    // The screens hold the model: they go first.
    delete stack_;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    model_.reset();
}

QWidget* WatchEditorView::currentScreen() const { return stack_->currentWidget(); }

void WatchEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->setVisible(true);
}

void WatchEditorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_->setVisible(false);
}

void WatchEditorView::refresh() {
    switch (model_->screen()) {
    case WatchEditorModel::Screen::permission: stack_->setCurrentWidget(permission_); break;
    case WatchEditorModel::Screen::gallery: stack_->setCurrentWidget(gallery_); break;
    case WatchEditorModel::Screen::editor: stack_->setCurrentWidget(editor_); break;
    }
    gallery_->refresh();
    windowList_->refresh();
    picker_->refresh();
    form_->refresh();
}

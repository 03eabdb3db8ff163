#include "Features/Watch/WatchEditorWindowController.h"

#include "Features/Watch/WatchEditorView.h"
#include "Platform/MainQueue.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Shell/AppResources.h"
#include "Services/Watch/WatchEditorModel.h"
#include "Services/Watch/WatchService.h"
#include "UI/RebuiltContent.h"
#include "UI/WindowFront.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// The editor's window. Keys no control of the editor took come here (a combo
// box's list, a menu and the editor's own dialogs are windows of their own,
// which take their Escape first): Escape cancels the editor.
class EditorWindow final : public QWidget {
public:
    explicit EditorWindow(std::function<void()> cancel)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::CustomizeWindowHint),
          cancel_(std::move(cancel)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            cancel_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> cancel_;
};

}  // namespace

WatchEditorWindowController::WatchEditorWindowController(WatchService& service, Workspace& workspace)
    : service_(service), workspace_(workspace) {}

WatchEditorWindowController::~WatchEditorWindowController() { delete window_.data(); }

WatchEditorView* WatchEditorWindowController::view() const { return view_.data(); }

void WatchEditorWindowController::show(const std::optional<RegionWatch>& watch,
                                       const std::optional<WatchTemplate>& watchTemplate) {
    IslandCommands::shared().dismiss();
    // On this desktop asking is looking: nothing prompts.
    service_.requestPermission();

    auto model = std::make_unique<WatchEditorModel>(
        WatchEditorModel::Backends{service_, MainQueue::shared(), [this] { close(); }}, watch, watchTemplate);
    auto* content = new WatchEditorView(std::move(model), workspace_);

    if (!window_) {
        // As its Cancel buttons do.
        auto* window = new EditorWindow([this] {
            if (view_) view_->model().close();
        });
        window->setObjectName(QStringLiteral("watchEditorWindow"));
        window->setMinimumSize(minimumWidth, minimumHeight);
        window->resize(initialWidth, initialHeight);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is kept across closes; it goes with the application (or the controller).
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
        window_ = window;
    } else if (window_->width() < minimumWidth || window_->height() < minimumHeight) {
        window_->resize(initialWidth, initialHeight);
    }
    // A new editor replaces the old one, unsaved changes and all.
    RebuiltContent::replaceInWindow(window_, view_.data(), content);
    view_ = content;

    window_->setWindowTitle(QString::fromStdString(AppResources::localized(watch ? "Edit Watch" : "New Watch")));
    WindowFront::bring(*window_);
}

void WatchEditorWindowController::close() {
    if (window_) window_->hide();
}

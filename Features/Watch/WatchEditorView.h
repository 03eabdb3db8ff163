#pragma once

// The watch editor: one of three screens over a WatchEditorModel. Without
// permission to read other windows, the permission screen; while a new watch
// has no template yet, the template gallery; otherwise the editor proper,
// the window list on the left and, on the right, the region picker above
// the rule form. The model learns from here when the editor is on screen.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedLayout;
class RegionPicker;
class WatchEditorModel;
class WatchGalleryView;
class WatchRuleForm;
class Workspace;

// "Watching needs Screen Recording permission", with "Grant Access…" (which
// asks again) and "Cancel".
class WatchPermissionScreen : public QWidget {
    Q_OBJECT

public:
    explicit WatchPermissionScreen(WatchEditorModel& model, QWidget* parent = nullptr);

    QPushButton* grantButton() const { return grant_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* explanation() const { return explanation_; }

private:
    QPushButton* grant_;
    QPushButton* cancel_;
    QLabel* explanation_;
};

// "Choose a window": one row per window on offer (application icon, name,
// title), single selection. The icons come from the applications `workspace`
// knows.
class WatchWindowList : public QWidget {
    Q_OBJECT

public:
    WatchWindowList(WatchEditorModel& model, Workspace& workspace, QWidget* parent = nullptr);

    void refresh();
    QListWidget* list() const { return list_; }
    // The row of a window, or -1.
    int rowOf(std::uint32_t windowID) const;

private:
    WatchEditorModel& model_;
    Workspace& workspace_;
    QListWidget* list_;
    std::vector<std::uint32_t> shown_;
};

class WatchEditorView : public QWidget {
    Q_OBJECT

public:
    WatchEditorView(std::unique_ptr<WatchEditorModel> model, Workspace& workspace, QWidget* parent = nullptr);
    ~WatchEditorView() override;

    WatchEditorModel& model() const { return *model_; }
    WatchPermissionScreen* permissionScreen() const { return permission_; }
    WatchGalleryView* gallery() const { return gallery_; }
    QWidget* editorScreen() const { return editor_; }
    WatchWindowList* windowList() const { return windowList_; }
    RegionPicker* regionPicker() const { return picker_; }
    WatchRuleForm* ruleForm() const { return form_; }
    // The screen on view now.
    QWidget* currentScreen() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    std::unique_ptr<WatchEditorModel> model_;
    QStackedLayout* stack_;
    WatchPermissionScreen* permission_;
    WatchGalleryView* gallery_;
    QWidget* editor_;
    QSplitter* split_;
    WatchWindowList* windowList_;
    RegionPicker* picker_;
    WatchRuleForm* form_;
    Cancellable subscription_;
};

#pragma once

// The lower half of the editor: the watch's name, the rule kind and its
// value, the proposal line, what happens when it matches (sound, alert, one
// follow-up), the live preview row and the buttons that save. Every control
// writes the editor's model at once; nothing is kept here.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SymbolView;
class WatchEditorModel;
class WatchProgressBar;

// What the preview sees right now: a dot (green when the rule holds, orange
// when not, grey while idle), the line read, and the progress when there is one.
class WatchPreviewRow : public QWidget {
    Q_OBJECT

public:
    explicit WatchPreviewRow(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    QColor dotColor() const;
    QLabel* textLabel() const { return text_; }
    WatchProgressBar* progressBar() const { return progress_; }

private:
    WatchEditorModel& model_;
    QWidget* dot_;
    QLabel* text_;
    WatchProgressBar* progress_;
};

class WatchRuleForm : public QWidget {
    Q_OBJECT

public:
    explicit WatchRuleForm(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    // Opens the open panel (window-modal) and returns; the file or folder
    // chosen there is kept when the panel is answered.
    void chooseFile();

    QLineEdit* nameField() const { return name_; }
    QComboBox* kindPicker() const { return kind_; }
    QLineEdit* textField() const { return text_; }
    QLineEdit* valueField() const { return value_; }
    QSpinBox* secondsStepper() const { return seconds_; }
    QSpinBox* percentStepper() const { return percent_; }
    QLabel* percentHint() const { return percentHint_; }
    QLabel* proposalLabel() const { return proposal_; }
    QCheckBox* soundToggle() const { return sound_; }
    QCheckBox* alertToggle() const { return alert_; }
    QComboBox* followUpPicker() const { return followUpKind_; }
    QLabel* fileLabel() const { return file_; }
    QPushButton* chooseButton() const { return choose_; }
    QLineEdit* shortcutField() const { return shortcut_; }
    QSpinBox* minutesStepper() const { return minutes_; }
    WatchPreviewRow* previewRow() const { return preview_; }
    QPushButton* templatesButton() const { return templates_; }
    QPushButton* templateButton() const { return saveTemplate_; }
    QLabel* noticeLabel() const { return notice_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    // Whether the form shows a field's row now.
    bool shows(QWidget* field) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showValue();

    WatchEditorModel& model_;
    QFormLayout* rules_;
    QFormLayout* outcome_;
    QLineEdit* name_;
    QComboBox* kind_;
    QLineEdit* text_;
    QLineEdit* value_;
    QSpinBox* seconds_;
    QSpinBox* percent_;
    QLabel* percentHint_;
    QWidget* proposalRow_;
    SymbolView* wand_;
    QLabel* proposal_;
    QCheckBox* sound_;
    QCheckBox* alert_;
    QComboBox* followUpKind_;
    QWidget* fileRow_;
    QLabel* file_;
    QPushButton* choose_;
    QLineEdit* shortcut_;
    QSpinBox* minutes_;
    WatchPreviewRow* preview_;
    QPushButton* templates_;
    QPushButton* saveTemplate_;
    QLabel* notice_;
    QPushButton* cancel_;
    QPushButton* save_;
    bool editingValue_ = false;
};

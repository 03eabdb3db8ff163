#include "Features/Watch/WatchRuleForm.h"

#include "Features/Watch/WatchEditorStyle.h"
#include "Features/Watch/WatchProgressBar.h"
#include "IslandCore/Foundation/CountText.h"
#include "Platform/HomeFolder.h"
#include "Services/Watch/WatchEditorModel.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

using LabelSupport::localized;
using RuleKind = WatchEditorModel::RuleKind;
using FollowUpKind = WatchEditorModel::FollowUpKind;

const QColor kMatchGreen = DesignTokens::Palette::success;
const QColor kMismatchOrange = DesignTokens::Palette::warning;

// A stepper whose words around the number follow its value: the localised
// forms of what it counts, for one and for any other count, each holding one
// "%d" ("for %d second", "for %d seconds").
class CountStepper final : public QSpinBox {
public:
    CountStepper(std::string one, std::string other, QWidget* parent)
        : QSpinBox(parent), one_(std::move(one)), other_(std::move(other)) {
        connect(this, &QSpinBox::valueChanged, this, &CountStepper::showWords);
    }

    // The words for the value shown. The form blocks its steppers' signals
    // while it follows the model, so it renews them itself then.
    void showWords() {
        QString text = localized(CountText::form(one_, other_, value()));
        text.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
        const qsizetype at = text.indexOf(QStringLiteral("%d"));
        QString prefix = at < 0 ? text : text.left(at);
        QString suffix = at < 0 ? QString() : text.mid(at + 2);
        prefix.replace(QChar(1), QChar('%'));
        suffix.replace(QChar(1), QChar('%'));
        if (prefix != this->prefix()) setPrefix(prefix);
        if (suffix != this->suffix()) setSuffix(suffix);
    }

private:
    std::string one_;
    std::string other_;
};

CountStepper* stepper(std::string_view one, std::string_view other, int minimum, int maximum, int step,
                      QWidget* parent) {
    auto* box = new CountStepper(std::string(one), std::string(other), parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setKeyboardTracking(false);
    box->showWords();
    return box;
}

// The whole-number part of a value, kept inside what a spin box can hold.
int wholePart(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -1e9, 1e9)));
}

// The open panel: Korvid's own dialog, whose Open takes a selected folder as
// it takes a file (double-clicking a folder still enters it).
class FileOrFolderDialog : public QFileDialog {
public:
    explicit FileOrFolderDialog(QWidget* parent) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog);
        setDirectory(QString::fromStdString(HomeFolder::path().string()));
        setFileMode(QFileDialog::ExistingFile);
        setAcceptMode(QFileDialog::AcceptOpen);
    }
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

void setComboIndex(QComboBox* box, int index) {
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

void setFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

void setSpinValue(QSpinBox* box, int value) {
    if (box->value() != value) box->setValue(value);
    if (auto* counted = dynamic_cast<CountStepper*>(box)) counted->showWords();
}

// The preview's state dot: a circle in its palette's window colour.
class PreviewDot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

// ---- preview row

WatchPreviewRow::WatchPreviewRow(WatchEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    dot_ = new PreviewDot(this);
    dot_->setFixedSize(8, 8);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(WatchEditorStyle::caption().pixelSize());
    text_ = WatchEditorStyle::label(QString(), mono, true, this);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setWordWrap(true);
    text_->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2);
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.12f);
    progress_ = new WatchProgressBar(90, track, this);
    row->addWidget(progress_, 0, Qt::AlignVCenter);
    refresh();
}

QColor WatchPreviewRow::dotColor() const {
    if (model_.preview().empty()) {
        QColor grey = WatchEditorStyle::secondary(this);
        grey.setAlphaF(0.4f);
        return grey;
    }
    return model_.previewMatches() ? kMatchGreen : kMismatchOrange;
}

void WatchPreviewRow::refresh() {
    const QString line = model_.preview().empty() ? localized("Live preview starts when a window is chosen")
                                                  : LabelSupport::text(model_.preview());
    if (text_->text() != line) text_->setText(line);
    const auto& progress = model_.previewProgress();
    progress_->setVisible(progress.has_value());
    if (progress) {
        progress_->setValue(*progress);
        progress_->setTint(model_.previewMatches() ? kMatchGreen : palette().color(QPalette::Highlight));
    }
    // The dot: a circle in the state's colour.
    QPalette palette = dot_->palette();
    palette.setColor(QPalette::Window, dotColor());
    dot_->setPalette(palette);
    dot_->update();
}

// ---- form

WatchRuleForm::WatchRuleForm(WatchEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // First section: name, rule and its value, the proposal line.
    auto* rulesBox = new QGroupBox(this);
    rules_ = new QFormLayout(rulesBox);
    rules_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    name_ = new QLineEdit(rulesBox);
    name_->setPlaceholderText(localized("e.g. Export finished"));
    rules_->addRow(localized("Name"), name_);
    kind_ = new QComboBox(rulesBox);
    for (RuleKind kind : WatchEditorModel::ruleKinds())
        kind_->addItem(LabelSupport::text(WatchEditorModel::title(kind)));
    rules_->addRow(localized("Alert when"), kind_);
    text_ = new QLineEdit(rulesBox);
    rules_->addRow(localized("Text"), text_);
    value_ = new QLineEdit(rulesBox);
    rules_->addRow(localized("Value"), value_);
    seconds_ = stepper("for %d second", "for %d seconds", 3, 600, 1, rulesBox);
    rules_->addRow(QString(), seconds_);
    auto* percentRow = new QWidget(rulesBox);
    auto* percentLine = new QHBoxLayout(percentRow);
    percentLine->setContentsMargins(0, 0, 0, 0);
    percent_ = stepper("at least %d%%", "at least %d%%", 5, 100, 5, percentRow);
    percentHint_ = WatchEditorStyle::label(localized("Select a thin horizontal strip across the bar."),
                                           WatchEditorStyle::caption(), true, percentRow);
    percentLine->addWidget(percent_);
    percentLine->addWidget(percentHint_, 1);
    rules_->addRow(QString(), percentRow);
    proposalRow_ = new QWidget(rulesBox);
    auto* proposalLine = new QHBoxLayout(proposalRow_);
    proposalLine->setContentsMargins(0, 0, 0, 0);
    proposalLine->setSpacing(4);
    wand_ = new SymbolView("wand.and.stars", WatchEditorStyle::caption().pixelSize(), WatchEditorStyle::secondary(this),
                           proposalRow_);
    proposal_ = WatchEditorStyle::label(QString(), WatchEditorStyle::caption(), true, proposalRow_);
    proposal_->setWordWrap(true);
    proposalLine->addWidget(wand_, 0, Qt::AlignTop);
    proposalLine->addWidget(proposal_, 1);
    rules_->addRow(QString(), proposalRow_);
    column->addWidget(rulesBox);

    // Second section: what happens when it matches.
    auto* outcomeBox = new QGroupBox(localized("When it matches"), this);
    outcome_ = new QFormLayout(outcomeBox);
    outcome_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    sound_ = new QCheckBox(localized("Play a sound"), outcomeBox);
    alert_ = new QCheckBox(localized("Show an alert in the island"), outcomeBox);
    auto* toggles = new QWidget(outcomeBox);
    auto* toggleLine = new QHBoxLayout(toggles);
    toggleLine->setContentsMargins(0, 0, 0, 0);
    toggleLine->addWidget(sound_);
    toggleLine->addWidget(alert_);
    toggleLine->addStretch(1);
    outcome_->addRow(toggles);
    followUpKind_ = new QComboBox(outcomeBox);
    for (FollowUpKind kind : WatchEditorModel::followUpKinds())
        followUpKind_->addItem(LabelSupport::text(WatchEditorModel::title(kind)));
    outcome_->addRow(localized("Then"), followUpKind_);
    fileRow_ = new QWidget(outcomeBox);
    auto* fileLine = new QHBoxLayout(fileRow_);
    fileLine->setContentsMargins(0, 0, 0, 0);
    file_ = WatchEditorStyle::label(QString(), font(), true, fileRow_);
    file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    choose_ = new QPushButton(localized("Choose…"), fileRow_);
    choose_->setAutoDefault(false);
    fileLine->addWidget(file_, 1);
    fileLine->addWidget(choose_);
    outcome_->addRow(QString(), fileRow_);
    shortcut_ = new QLineEdit(outcomeBox);
    shortcut_->setPlaceholderText(localized("e.g. Lights on"));
    outcome_->addRow(localized("Shortcut name"), shortcut_);
    minutes_ = stepper("for %d minute", "for %d minutes", 1, 240, 1, outcomeBox);
    outcome_->addRow(QString(), minutes_);
    column->addWidget(outcomeBox);

    preview_ = new WatchPreviewRow(model_, this);
    column->addWidget(preview_);

    auto* buttons = new QHBoxLayout;
    templates_ = new QPushButton(localized("Templates"), this);
    saveTemplate_ = new QPushButton(this);
    notice_ = WatchEditorStyle::label(QString(), WatchEditorStyle::caption(), true, this);
    cancel_ = new QPushButton(localized("Cancel"), this);
    save_ = new QPushButton(this);
    for (QPushButton* button : {templates_, saveTemplate_, cancel_}) button->setAutoDefault(false);
    save_->setDefault(true);
    buttons->addWidget(templates_);
    buttons->addWidget(saveTemplate_);
    buttons->addWidget(notice_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // Return starts (or saves) the watch from anywhere in the window.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (save_->isEnabled() && save_->isVisible()) save_->click();
        });
    }

    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setName(text.toStdString()); });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) model_.setKind(WatchEditorModel::ruleKinds()[static_cast<size_t>(index)]);
    });
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setText(text.toStdString()); });
    connect(value_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double number = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(number)) return;
        editingValue_ = true;
        model_.setNumber(number);
        editingValue_ = false;
    });
    connect(value_, &QLineEdit::editingFinished, this, [this] { showValue(); });
    connect(seconds_, &QSpinBox::valueChanged, this, [this](int value) { model_.setSeconds(value); });
    connect(percent_, &QSpinBox::valueChanged, this, [this](int value) { model_.setPercent(value); });
    connect(sound_, &QCheckBox::toggled, this, [this](bool on) { model_.setSound(on); });
    connect(alert_, &QCheckBox::toggled, this, [this](bool on) { model_.setAlert(on); });
    connect(followUpKind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) model_.setFollowUpKind(WatchEditorModel::followUpKinds()[static_cast<size_t>(index)]);
    });
    connect(choose_, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(shortcut_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setFollowUpText(text.toStdString()); });
    connect(minutes_, &QSpinBox::valueChanged, this, [this](int value) { model_.setFollowUpMinutes(value); });
    connect(templates_, &QPushButton::clicked, this, [this] { model_.showTemplates(); });
    connect(saveTemplate_, &QPushButton::clicked, this, [this] { model_.saveTemplate(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.close(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.save(); });
    refresh();
}

bool WatchRuleForm::shows(QWidget* field) const {
    for (QFormLayout* form : {rules_, outcome_}) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(field, &row, &role);
        if (row < 0 && field->parentWidget()) form->getWidgetPosition(field->parentWidget(), &row, &role);
        if (row >= 0) return form->isRowVisible(row);
    }
    return field->isVisibleTo(const_cast<WatchRuleForm*>(this));
}

// The panel runs in the application's own event loop, not a nested one: the
// editor may go while it is up (a new editor shown in its window, the window
// deleted at quit). It is the form's child, so it goes with the form, and its
// answer reaches the model only while the form is there.
void WatchRuleForm::chooseFile() {
    auto* dialog = new FileOrFolderDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty() || files.front().isEmpty()) return;
        model_.setFollowUpText(files.front().toStdString());
    });
    dialog->open();
}

void WatchRuleForm::showValue() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setFieldText(value_, locale.toString(model_.number(), 'g', QLocale::FloatingPointShortest));
}

void WatchRuleForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) showValue();
}

void WatchRuleForm::refresh() {
    const QSignalBlocker blockers[] = {
        QSignalBlocker(name_),     QSignalBlocker(kind_),   QSignalBlocker(text_),  QSignalBlocker(seconds_),
        QSignalBlocker(percent_),  QSignalBlocker(sound_),  QSignalBlocker(alert_), QSignalBlocker(followUpKind_),
        QSignalBlocker(shortcut_), QSignalBlocker(minutes_)};
    setFieldText(name_, LabelSupport::text(model_.name()));
    const RuleKind kind = model_.kind();
    const auto& kinds = WatchEditorModel::ruleKinds();
    setComboIndex(kind_, static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin()));
    setFieldText(text_, LabelSupport::text(model_.text()));
    const bool pattern = kind == RuleKind::textMatches;
    if (auto* label = qobject_cast<QLabel*>(rules_->labelForField(text_)))
        label->setText(pattern ? localized("Pattern") : localized("Text"));
    text_->setPlaceholderText(pattern ? localized("e.g. (failed|error)") : localized("e.g. Succeeded"));
    if (!editingValue_ && !value_->hasFocus()) showValue();
    setSpinValue(seconds_, wholePart(model_.seconds()));
    setSpinValue(percent_, wholePart(model_.percent()));

    rules_->setRowVisible(text_, kind == RuleKind::textAppears || pattern);
    rules_->setRowVisible(value_, kind == RuleKind::numberAtLeast || kind == RuleKind::numberAtMost);
    rules_->setRowVisible(seconds_, kind == RuleKind::stopsChanging);
    rules_->setRowVisible(percent_->parentWidget(), kind == RuleKind::progressBar);

    // The proposal, else the hint of a template that adapts, else nothing.
    QString proposal;
    if (!model_.proposal().empty())
        proposal = LabelSupport::text(model_.proposal());
    else if (model_.currentTemplate() && model_.currentTemplate()->adapts)
        proposal = localized("Drag over the region and Korvid proposes a rule for what it shows.");
    proposal_->setText(proposal);
    rules_->setRowVisible(proposalRow_, !proposal.isEmpty());

    sound_->setChecked(model_.outcome().sound);
    alert_->setChecked(model_.outcome().alert);
    const FollowUpKind followUp = model_.followUpKind();
    const auto& followUps = WatchEditorModel::followUpKinds();
    setComboIndex(followUpKind_,
                  static_cast<int>(std::find(followUps.begin(), followUps.end(), followUp) - followUps.begin()));
    const QString path = LabelSupport::text(model_.followUpText());
    const QString fileName = path.isEmpty()                         ? localized("No file chosen")
                             : QFileInfo(path).fileName().isEmpty() ? path
                                                                    : QFileInfo(path).fileName();
    file_->setToolTip(path);
    file_->setText(file_->fontMetrics().elidedText(fileName, Qt::ElideMiddle, std::max(file_->width(), 120)));
    setFieldText(shortcut_, LabelSupport::text(model_.followUpText()));
    setSpinValue(minutes_, wholePart(model_.followUpMinutes()));
    outcome_->setRowVisible(fileRow_, followUp == FollowUpKind::openFile);
    outcome_->setRowVisible(shortcut_, followUp == FollowUpKind::runShortcut);
    outcome_->setRowVisible(minutes_, followUp == FollowUpKind::startTimer);

    preview_->refresh();

    const bool editing = model_.existing().has_value();
    templates_->setVisible(!editing);
    saveTemplate_->setText(model_.updatesTemplate() ? localized("Update Template") : localized("Save as Template"));
    saveTemplate_->setEnabled(model_.ruleValid());
    notice_->setText(LabelSupport::text(model_.notice()));
    notice_->setVisible(!model_.notice().empty());
    save_->setText(editing ? localized("Save") : localized("Start Watching"));
    save_->setEnabled(model_.selectedWindow().has_value() && model_.ruleValid());
}

#include "Features/Settings/SettingsForm.h"

#include "IslandCore/Settings/SettingsWording.h"
#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kFormRowHeight = 30;

QLabel* styled(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QVBoxLayout* rowsOf(QFrame* section) { return static_cast<QVBoxLayout*>(section->layout()); }

bool shown(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

}  // namespace

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sections_ = new QVBoxLayout(content_);
    sections_->setContentsMargins(kMargin, 12, kMargin, kMargin);
    sections_->setSpacing(6);
    content_->setObjectName(QStringLiteral("settingsContent"));
    setWidget(content_);
    setStyleSheet(
        QStringLiteral("QFrame#settingsSection { background: palette(base); border: 1px solid palette(midlight);"
                       " border-radius: 8px; }"
                       "QFrame#settingsSeparator { background: palette(midlight); border: none; }"));
}

QString SettingsForm::text(std::string_view english) {
    return QString::fromStdString(AppResources::localized(english));
}

QString SettingsForm::linuxText(std::string_view english) {
    return QString::fromStdString(SettingsWording::forLinux(text(english).toStdString()));
}

QFont SettingsForm::captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() - 1.5);
    return font;
}

QColor SettingsForm::secondaryColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QFrame* SettingsForm::addSection(const QString& header) {
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, content_);
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setContentsMargins(4, sections_->count() ? 10 : 0, 0, 2);
        sections_->addWidget(title);
    } else if (sections_->count()) {
        sections_->addSpacing(10);
    }
    auto* section = new QFrame(content_);
    section->setObjectName(QStringLiteral("settingsSection"));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(12, 6, 12, 6);
    rows->setSpacing(4);
    sections_->addWidget(section);
    return section;
}

QWidget* SettingsForm::makeRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setMinimumHeight(kFormRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    if (!label.isEmpty()) {
        auto* title = new QLabel(label, row);
        title->setTextFormat(Qt::PlainText);
        layout->addWidget(title, 0, Qt::AlignVCenter);
        layout->addStretch(1);
    }
    if (control) {
        control->setParent(row);
        layout->addWidget(control, label.isEmpty() ? 1 : 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* SettingsForm::addRow(QFrame* section, const QString& label, QWidget* control) {
    QWidget* row = makeRow(label, control, section);
    rowsOf(section)->addWidget(row);
    return row;
}

QWidget* SettingsForm::addLeading(QFrame* section, QWidget* control) {
    QWidget* row = addRow(section, QString(), control);
    row->layout()->setAlignment(control, Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

QWidget* SettingsForm::addWide(QFrame* section, QWidget* widget) {
    widget->setParent(section);
    rowsOf(section)->addWidget(widget);
    return widget;
}

QLabel* SettingsForm::addCaption(QFrame* section, const QString& value) {
    auto* label = styled(new QLabel(value, section), captionFont(font()), secondaryColor(palette()));
    rowsOf(section)->addWidget(label);
    return label;
}

QLabel* SettingsForm::addWarning(QFrame* section, const QString& value) {
    auto* label = styled(new QLabel(value, section), captionFont(font()), DesignTokens::FormPalette::warning);
    rowsOf(section)->addWidget(label);
    return label;
}

QLabel* SettingsForm::addError(QFrame* section, const QString& value) {
    auto* label = styled(new QLabel(value, section), captionFont(font()), DesignTokens::FormPalette::destructive);
    rowsOf(section)->addWidget(label);
    return label;
}

void SettingsForm::finish() { sections_->addStretch(1); }

QStringList SettingsForm::visibleTexts() const {
    QStringList texts;
    for (QWidget* widget : content_->findChildren<QWidget*>()) {
        if (!shown(widget, content_)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!label->text().isEmpty()) texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->text().isEmpty()) texts << button->text();
        } else if (auto* picker = qobject_cast<QComboBox*>(widget)) {
            texts << picker->currentText();
        }
    }
    return texts;
}

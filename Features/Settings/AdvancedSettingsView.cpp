#include "Features/Settings/AdvancedSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QLabel* selectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AdvancedSettingsView::AdvancedSettingsView(SettingsStore& settings, std::function<void()> afterReset, QWidget* parent)
    : SettingsForm(parent), settings_(settings), afterReset_(std::move(afterReset)) {
    QFrame* section = addSection();
    reset_ = new QPushButton(text("Reset all settings\u2026"));
    QPalette palette = reset_->palette();
    palette.setColor(QPalette::ButtonText, DesignTokens::FormPalette::destructive);
    reset_->setPalette(palette);
    addLeading(section, reset_);
    connect(reset_, &QPushButton::clicked, this, [this] { confirmReset(); });

    auto* acknowledgement =
        selectable(new QLabel(QStringLiteral("countwell is built on Tallyloom's tallyloom-core. Copyright \u00A9 2025 "
                                             "the Tallyloom contributors, MIT License.")));
    acknowledgement->setFont(captionFont(font()));
    acknowledgement->setMinimumWidth(300);
    addRow(section, text("Acknowledgements"), acknowledgement);

    log_ = selectable(new QLabel(QString::fromUtf8(logCommand)));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(captionFont(font()).pointSizeF());
    log_->setFont(mono);
    log_->setWordWrap(false);
    addRow(section, text("Logs"), log_);
    finish();
}

void AdvancedSettingsView::confirmReset() {
    if (confirmation_) return;
    confirmation_ = SettingsControls::confirmation(this, text("Reset all settings to their defaults?"), text("Reset"),
                                                   QStringLiteral("confirmReset"), [this] {
                                                       settings_.resetAll();
                                                       if (afterReset_) afterReset_();
                                                   });
}

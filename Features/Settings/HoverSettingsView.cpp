#include "Features/Settings/HoverSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Settings/SettingsStore.h"

#include <QLabel>
#include <QSlider>

HoverSettingsView::HoverSettingsView(SettingsStore& settings, QWidget* parent)
    : SettingsForm(parent),
      open_(SettingsControls::slider()),
      close_(SettingsControls::slider()),
      openText_(SettingsControls::valueText(60)),
      closeText_(SettingsControls::valueText(60)) {
    QFrame* section = addSection();
    addRow(section, text("Open after"), SettingsControls::sliderWithText(open_, openText_));
    binder().slider(open_, settings.openDelay, openScale, openText_, &SettingsFormSupport::millisecondsText);
    addRow(section, text("Close after leaving"), SettingsControls::sliderWithText(close_, closeText_));
    binder().slider(close_, settings.closeDelay, closeScale, closeText_, &SettingsFormSupport::millisecondsText);
    addCaption(section, text("The island never closes while you drag, and stays open while pinned."));
    finish();
}

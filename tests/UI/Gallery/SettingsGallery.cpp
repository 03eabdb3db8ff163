#include "tests/UI/Gallery/SettingsGallery.h"

#include "Features/Settings/SettingsWindow.h"
#include "Features/Settings/SettingsWindowPresenter.h"
#include "Services/Settings/SettingsWindowController.h"
#include "tests/UI/Gallery/ViewWords.h"
#include "tests/UI/RenderSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

namespace SettingsGallery {

ViewFit::Findings shoot(SettingsPage page, const std::function<void()>& settle) {
    const auto catchUp = [&] {
        for (int i = 0; i < 3; ++i) {
            if (settle) settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    };
    SettingsWindowController controller;
    SettingsWindowPresenter presenter(controller);
    controller.show(page);
    SettingsWindow* window = presenter.window();
    ViewFit::Findings findings;
    if (!window || !window->pageView()) {
        findings.faults << QStringLiteral("no settings window");
        return findings;
    }
    catchUp();
    QWidget& view = *window->pageView();
    const QString name = QString::fromLatin1(SettingsPageSupport::toString(page).data());
    for (const QString& fault : ViewFit::check(*window, view).faults)
        findings.faults << name + QStringLiteral(": ") + fault;
    for (const QString& fault : ViewWords::check(*window).faults)
        findings.faults << name + QStringLiteral(": ") + fault;
    const std::string file = "settings-" + std::string(SettingsPageSupport::toString(page));
    RenderSupport::save(RenderSupport::render(*window, window->palette().color(QPalette::Window), 2), file);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(&view);
        scroll && scroll->verticalScrollBar()->maximum() > 0) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        catchUp();
        for (const QString& fault : ViewFit::check(*window, view).faults)
            findings.faults << name + QStringLiteral(" (scrolled to the end): ") + fault;
        RenderSupport::save(RenderSupport::render(*window, window->palette().color(QPalette::Window), 2),
                            file + "-end");
    }
    // The page may read what the test owns: the window goes with the presenter, before the test ends.
    return findings;
}

}  // namespace SettingsGallery

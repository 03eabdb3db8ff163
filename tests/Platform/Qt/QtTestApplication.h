#pragma once

// The one QApplication of this test executable, made by the first Qt test that
// runs and kept for the process (Qt does not like a second one after the first
// is gone). Headless: QT_QPA_PLATFORM=offscreen, set by CTest and defaulted here.

#include <QApplication>

#include <cstdlib>

inline void ensureQtApplication() {
    static int argc = 1;
    static char name[] = "PlatformTests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // kept for the process
}

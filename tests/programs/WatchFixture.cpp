// A window for the region-watch end-to-end tests: a label above a progress
// bar, changed by lines on standard input:
//   label <text>     the label's text
//   bar <fraction>   the bar's fill, 0 to 1
//   title <text>     the window title
// The window is 400 × 120: the label fills y 0–60, the bar y 80–104.
// Prints "ready" once the window is shown.

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

class FixtureWindow final : public QWidget {
public:
    QString label = "Build running";
    double fill = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255));
        QFont font("DejaVu Sans");
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(QRect(10, 0, 380, 60), Qt::AlignVCenter | Qt::AlignLeft, label);
        painter.fillRect(QRect(0, 80, 400, 24), QColor(210, 210, 210));
        painter.fillRect(QRect(0, 80, static_cast<int>(400 * fill + 0.5), 24), QColor(40, 120, 230));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FixtureWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QString("Watch Fixture - 3 items"));
    window.setFixedSize(400, 120);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line.rfind("label ", 0) == 0) window.label = QString::fromStdString(line.substr(6));
        if (line.rfind("bar ", 0) == 0)
            window.fill = QString::fromStdString(line.substr(4)).toDouble();  // C-locale reading
        if (line.rfind("title ", 0) == 0) window.setWindowTitle(QString::fromStdString(line.substr(6)));
        window.update();
        std::puts("ok");
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

// The gallery's word check finds the other desktop's words wherever a view
// may show them, and only whole words.

#include "tests/UI/Gallery/ViewWords.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Drawn final : public QWidget {
public:
    explicit Drawn(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) { setMinimumSize(200, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

TEST(ViewWords, FindsTheOtherDesktopsWordsWhereverAViewShowsThem) {
    struct Case {
        const char* name;
        std::function<void(QWidget&)> build;
        QString word;
    };
    const Case cases[] = {
        {"label", [](QWidget& w) { new QLabel(QStringLiteral("Hover the notch"), &w); }, "notch"},
        {"button", [](QWidget& w) { new QPushButton(QStringLiteral("Open System Settings"), &w); }, "System Settings"},
        {"a picker's other choice",
         [](QWidget& w) {
             auto* box = new QComboBox(&w);
             box->addItems({QStringLiteral("Floating pill"), QStringLiteral("Notch-like shape")});
         },
         "Notch"},
        {"placeholder", [](QWidget& w) { (new QLineEdit(&w))->setPlaceholderText(QStringLiteral("Press \u2318K")); },
         "\u2318"},
        {"tooltip", [](QWidget& w) { (new QLabel(QStringLiteral("Keys"), &w))->setToolTip("\u2325 Space"); }, "\u2325"},
        {"hidden widget",
         [](QWidget& w) { (new QLabel(QStringLiteral("Keyboard and trackpad are locked"), &w))->hide(); }, "trackpad"},
        {"action", [](QWidget& w) { w.addAction(QStringLiteral("Show in Finder")); }, "Finder"},
        {"list row",
         [](QWidget& w) { (new QListWidget(&w))->addItem(QStringLiteral("\u2303\u2318Q locks the screen")); },
         "\u2303"},
        {"drawn text", [](QWidget& w) { new Drawn(QStringLiteral("A pill in the menu bar"), &w); }, "menu bar"},
        {"window title", [](QWidget& w) { w.setWindowTitle(QStringLiteral("macOS Settings")); }, "macOS"},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 200);
        new QVBoxLayout(&window);
        c.build(window);
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            window.layout()->addWidget(child);
        window.show();
        const ViewFit::Findings findings = ViewWords::check(window);
        ASSERT_EQ(findings.faults.size(), 1) << c.name << ": " << findings.text().toStdString();
        EXPECT_TRUE(findings.faults.front().contains(QStringLiteral("says \"") + c.word + QLatin1Char('"')))
            << c.name << ": " << findings.text().toStdString();
    }
}

TEST(ViewWords, LinuxWordsAndLookalikesPass) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const char* text :
         {"Open Settings", "Keyboard and mouse are locked", "Show in the file manager", "Ctrl+Shift+Space",
          "Notched? No: the island sits on the primary display", "Findings", "A pill at the top of the screen"})
        layout->addWidget(new QLabel(QString::fromUtf8(text), &window));
    window.show();
    // "Notched" is a whole word of its own but still the other desktop's: only the lookalikes pass.
    const ViewFit::Findings findings = ViewWords::check(window);
    ASSERT_EQ(findings.faults.size(), 1) << findings.text().toStdString();
    EXPECT_TRUE(findings.faults.front().startsWith(QStringLiteral("\"Notched?")));
}

}  // namespace

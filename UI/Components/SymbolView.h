#pragma once

// One symbol (see SymbolTable) drawn centred in a box, as text-sized icons
// beside labels. The box is the symbol's own square unless a fixed size is
// set.

#include <QColor>
#include <QWidget>

#include <string>

class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string name, double pointSize, const QColor& color, QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    void setName(std::string name);
    double pointSize() const { return pointSize_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double pointSize_;
    QColor color_;
};

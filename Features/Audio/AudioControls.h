#pragma once

// Small pieces the sound section's views share:
//   PlainSymbolButton: a button without bezel that draws one symbol in its
//     tint, centred in a frame of fixed width;
//   quietScrollArea(): a vertical scroll area without scroll bars or frame
//     over a column whose rows sit at its top.
// The button draws its symbol through the shared symbol table.

#include "UI/Components/HoverButton.h"

#include <QColor>

#include <functional>
#include <string>

class QScrollArea;
class QVBoxLayout;

class PlainSymbolButton final : public HoverButton {
    Q_OBJECT

public:
    PlainSymbolButton(double pointSize, int width, std::function<void()> action, QWidget* parent = nullptr);

    void setSymbol(const std::string& symbol, const QColor& tint);
    const std::string& symbol() const { return symbol_; }
    const QColor& tint() const { return tint_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pointSize_;
    int width_;
    std::string symbol_;
    QColor tint_;
};

namespace AudioControls {

// A scroll area over a new column widget; `rows` receives the column's layout
// (spacing `spacing`, no margins), to which rows are added in order.
QScrollArea* quietScrollArea(int spacing, QVBoxLayout*& rows, QWidget* parent);

}  // namespace AudioControls

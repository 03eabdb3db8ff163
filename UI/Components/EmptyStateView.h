#pragma once

// The placeholder of a section with nothing to list: a symbol on a rounded
// tile beside a title and a short message (at most two lines, the rest cut
// with an ellipsis), pushed to the left and centred vertically in the space
// it is given. Where that space is short, the tile shrinks to its height and
// the message keeps only the lines that fit. The texts come already localised.

#include <QWidget>

#include <string>

class QLabel;
class SymbolView;

class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileSize = 40;
    static constexpr double tileRadius = 10;
    static constexpr double symbolSize = 20;
    static constexpr int messageLines = 2;

    EmptyStateView(std::string systemImage, const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;
    QString message() const { return message_; }
    // The message as drawn now: wrapped to the width, at most two lines.
    QString shownMessage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutMessage();

    QString message_;
    QWidget* tile_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
};

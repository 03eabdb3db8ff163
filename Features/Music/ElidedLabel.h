#pragma once

// One line of text that never wraps: what does not fit its width ends in an
// ellipsis, recomputed whenever the width changes. fullText() is the whole line.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    void setColor(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

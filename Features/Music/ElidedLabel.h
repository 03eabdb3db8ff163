#pragma once

// One line of text that never wraps: what does not fit its width ends in an
// ellipsis, recomputed whenever the width changes. fullText() is the whole line.
// fadeTo() replaces the line with a cross-fade: the old text fades out while
// the new one fades in.

#include <QLabel>

class QVariantAnimation;

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    void setColor(const QColor& color);

    // Shows `text`, cross-faded from the line shown now over `milliseconds`
    // with an ease-out curve (at once when the text is the same).
    void fadeTo(const QString& text, int milliseconds);
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void elide();
    QString full_;
    QString fadingOut_;  // the elided line before, while the new one fades in
    QVariantAnimation* fade_ = nullptr;
};

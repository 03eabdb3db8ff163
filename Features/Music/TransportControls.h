#pragma once

// Previous, back 10 s, play/pause, forward 10 s and next, drawn pressable at
// one of three sizes. The row works only while the now-playing source is the
// adapter (otherwise it is disabled and says why in its tooltip); the 10 s
// buttons also need a known position.

// Qt first: the moc cannot read the standard headers our headers bring in before it.
#include "UI/Components/PressableButton.h"
#include <QWidget>

#include "IslandCore/Music/MusicViewSupport.h"

#include <array>
#include <string>

struct MusicViewContext;

class TransportButton : public PressableButton {
    Q_OBJECT

public:
    TransportButton(std::string systemImage, const QString& label, double symbolSize, QSizeF frame,
                    std::function<void()> action, QWidget* parent = nullptr);
    const std::string& systemImage() const { return systemImage_; }
    QString label() const { return accessibleName(); }
    void setSymbol(std::string systemImage, const QString& label);
    double symbolSize() const { return symbolSize_; }

protected:
    void paintContent(QPainter& painter) override;

private:
    std::string systemImage_;
    double symbolSize_;
};

class TransportControls : public QWidget {
    Q_OBJECT

public:
    TransportControls(MusicViewContext& context, MusicViewSupport::TransportSize size, QWidget* parent = nullptr);

    MusicViewSupport::TransportSize transportSize() const { return size_; }
    // previous, back 10, play/pause, forward 10, next.
    TransportButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    // Reads the service again.
    void refresh();

private:
    MusicViewContext& context_;
    MusicViewSupport::TransportSize size_;
    std::array<TransportButton*, 5> buttons_{};
};

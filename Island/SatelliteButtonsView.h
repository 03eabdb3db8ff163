#pragma once

// The island's overlay of satellite section buttons: one round button per
// entry of the view model's `satellites`, centred on the entry's centre
// (overlay coordinates: origin at the panel's top left, y down). The selected
// section's button is lit in the accent colour and shows its symbol in black;
// a badge count of 1 or more sits on its top-right corner ("99+" from 100
// on), partly outside the disc. A click selects the section; a press that
// moves 4 points or more becomes a drag instead: the button follows the
// pointer, lifted and drawn larger, every move is reported, and the release
// reports the drop.
//
// While `satellitesShown` is false the buttons are hidden and take no
// pointer; showing them pops them out one after the other (25 ms apart, none
// with reduced motion). The view follows every change of the model on the
// next turn of the main queue.

#include "IslandCore/Island/SatelliteActions.h"
#include "IslandCore/Island/SatelliteButton.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/NextTurnWork.h"
#include "UI/Components/HoverButton.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class IslandViewModel;
class MainQueue;

class SatelliteButtonView : public HoverButton {
    Q_OBJECT

public:
    // The minimum travel of a press that drags instead of clicking.
    static constexpr double kDragDistance = 4;

    SatelliteButtonView(SatelliteButton button, QWidget* parent);

    void set(const SatelliteButton& button, bool selected, int64_t badge, double size);
    const SatelliteButton& button() const { return button_; }
    bool isSelected() const { return selected_; }
    int64_t badge() const { return badge_; }
    bool isLifted() const { return lifted_; }
    // Where the button would be drawn at its centre, in the parent's coordinates.
    QRect frameAt(QPointF center) const;
    // The badge's capsule as drawn, at rest and hovered, in the button's
    // coordinates; empty without a badge.
    QPainterPath badgeArea() const;

    // The drag's callbacks: location in the parent's coordinates.
    std::function<void(QPointF location)> onDragMoved;
    std::function<void(QPointF location)> onDropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setLifted(bool lifted);
    // The badge's capsule before it is drawn at 85 %, with the disc drawn at `scale`.
    QRectF badgeCapsule(double scale) const;

    SatelliteButton button_;
    bool selected_ = false;
    int64_t badge_ = 0;
    double size_ = 24;
    bool lifted_ = false;
    std::optional<QPointF> pressedAt_;
};

class SatelliteButtonsView : public QWidget {
    Q_OBJECT

public:
    SatelliteButtonsView(IslandViewModel& model, SatelliteActions actions, MainQueue& queue,
                         std::function<bool()> reduceMotion = nullptr, QWidget* parent = nullptr);
    ~SatelliteButtonsView() override;

    // Redraws from the model now (changes are otherwise picked up on the next turn).
    void refresh();

    // The button of a section, if one is placed.
    SatelliteButtonView* button(const std::string& sectionID) const;
    // The badges of the buttons on show, in the view's coordinates: drawn
    // beside the buttons' discs, they take no clicks but must be seen.
    std::vector<QPainterPath> badgeAreas() const;
    // Called when a button appears, hides or moves, or its badge changes.
    std::function<void()> onBadgeAreasChanged;
    const std::optional<std::string>& dragging() const { return dragging_; }

private:
    void place(SatelliteButtonView& view);

    IslandViewModel& model_;
    SatelliteActions actions_;
    MainQueue& queue_;
    // Asked each time the buttons appear; empty: off.
    std::function<bool()> reduceMotion_;
    AliveToken alive_;
    NextTurnWork refreshSoon_{queue_, [this] { refresh(); }};
    bool shown_ = false;
    Cancellable modelChanges_;
    std::map<std::string, SatelliteButtonView*> buttons_;
    std::optional<std::string> dragging_;
    QPointF dragLocation_;
};

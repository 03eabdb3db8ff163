#pragma once

// The island's content, drawn inside the outline from the view model:
// - hidden: nothing;
// - compact: the two wings of the current live activity beside the notch
//   (the left wing's content at most 56 points wide, against its outer edge;
//   the right wing's content centred, with the activity dots over its
//   bottom-right corner when two or more activities are queued, which a
//   text in the wing keeps clear of; where the wing's content cannot keep
//   clear of them inside the width its poster gave it, the dots take a room
//   of their own beside the content and each wing is that much wider, a room
//   the view reports through IslandActions::dotsRoom);
// - expanded and full: a header (profile button and, when full, the section
//   title on the left; the pin and settings buttons on the right; nothing
//   behind the notch), the section tab row when the section buttons are placed
//   inside, and the section's own view (or "No sections enabled").
// The content is as large as the model's contentSize, centred, topInset below
// the window's top, so it lies exactly over the outline; its opacity is the
// model's contentOpacity. Every interaction goes to the IslandActions.
//
// A click on the island itself (IslandActions::click) is a left press and its
// release on the island's own empty space: the content, or widgets that let
// the press through to it. A control that takes a press owns its release too,
// even when it lets the release through, and even when it is gone by then:
// the content counts a release only when it took that release's own press
// (the same press timestamp). The release must also land on the widget the
// press went through or on one of its parents up to the content, so a drag
// from empty space onto a control is no click either.
//
// The view follows every change of the model on the next turn of the main
// queue (several changes in one turn redraw once).

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandActions.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "Platform/Cancellable.h"
#include "Platform/NextTurnWork.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class ActivityDots;
class FeatureRegistry;
class FeatureView;
class IconButton;
class IslandViewModel;
class LiveActivityCenter;
class MainQueue;
class ProfileGlyph;
class QGraphicsOpacityEffect;
class QLabel;
class QMouseEvent;
class SectionTabRow;
class WingView;

class IslandRootView : public QWidget {
    Q_OBJECT

public:
    static constexpr double maxLeadingContentWidth = 56;
    static constexpr double minimumHeaderHeight = 22;
    static constexpr double headerMargin = 20;

    IslandRootView(IslandViewModel& model, FeatureRegistry& registry, LiveActivityCenter& activities,
                   IslandActions actions, MainQueue& queue, QWidget* parent = nullptr);
    ~IslandRootView() override;

    // Redraws from the model now (changes are otherwise picked up on the next turn).
    void refresh();

    // What is on show, for tests and tools.
    QWidget* content() const { return content_; }
    QWidget* compactRow() const { return compactRow_; }
    WingView* leadingWing() const { return leading_; }
    WingView* trailingWing() const { return trailing_; }
    ActivityDots* dots() const { return dots_; }
    // The room the dots take beside the right wing's content (0: over its corner).
    double dotsRoom() const { return dotsRoom_; }
    QWidget* header() const { return header_; }
    ProfileGlyph* profileButton() const { return profile_; }
    QLabel* titleLabel() const { return title_; }
    IconButton* pinButton() const { return pin_; }
    IconButton* settingsButton() const { return settings_; }
    SectionTabRow* tabRow() const { return tabs_; }
    // The section's view, or the "No sections enabled" text.
    QWidget* sectionBody() const;
    QLabel* emptySectionLabel() const { return empty_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCompact();
    void buildOpen();
    void clearCompact();
    void clearOpen();
    void updateCompact();
    // Lays the compact row out: each wing `wing` wide plus `room`, the right
    // wing's content in its first `wing` points.
    void placeWings(double wing, double room, Size notch);
    void reportRoom(double room);
    void updateOpen();
    void layoutOpen();
    void updateSectionBody();

    // A left press that reached the content: its press timestamp and the
    // widget under it (none: the content itself).
    struct ContentPress {
        quint64 pressTimestamp = 0;
        bool onContent = true;
        QPointer<QWidget> through;
    };
    void contentPressed(const QMouseEvent& press);
    // Whether `release`, which reached the content, ends a click on the
    // island itself; the press it belongs to is forgotten either way.
    bool clickEnds(const QMouseEvent& release);

    IslandViewModel& model_;
    FeatureRegistry& registry_;
    LiveActivityCenter& activities_;
    IslandActions actions_;
    MainQueue& queue_;
    NextTurnWork refreshSoon_{queue_, [this] { refresh(); }};
    Cancellable modelChanges_;
    Cancellable activityChanges_;
    Cancellable wingChanges_;

    QWidget* content_;
    QGraphicsOpacityEffect* opacity_;
    std::optional<ContentPress> contentPress_;

    // Compact.
    QWidget* compactRow_ = nullptr;
    std::optional<std::string> rowActivity_;
    WingView* leading_ = nullptr;
    WingView* trailing_ = nullptr;
    ActivityDots* dots_ = nullptr;
    double dotsRoom_ = 0;
    std::optional<double> reportedRoom_;

    // Open.
    QWidget* header_ = nullptr;
    ProfileGlyph* profile_ = nullptr;
    QLabel* title_ = nullptr;
    IconButton* pin_ = nullptr;
    IconButton* settings_ = nullptr;
    SectionTabRow* tabs_ = nullptr;
    QLabel* empty_ = nullptr;
    std::unique_ptr<FeatureView> sectionView_;
    std::optional<std::pair<std::string, bool>> shownSection_;  // id, full
};

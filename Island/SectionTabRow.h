#pragma once

// The strip of round section buttons inside the open island (when the
// section buttons are placed inside): one 28-point button per section, 8
// points apart, in the given order. A button shows the section's symbol,
// bright and on a brighter circle when it is the selected section; a badge
// count of 1 or more sits on its top-right corner ("99+" from 100 on). Clicking
// a button reports its section id, also for the selected one.
//
// The row reserves room for the badges that overhang the buttons: 4 points
// above and 5 on each side (overhang()), so the buttons start at
// (overhang().left(), overhang().top()).
//
// A row narrower than all its buttons (fourteen sections need 496 points, the
// expanded island has 440) shows as many whole buttons as fit and scrolls
// sideways by whole buttons: the selected section is always shown, with a
// neighbour beside it where there is one, and a button at an edge with more
// beyond it is drawn faded. Clicking it selects it, which moves the row on.

#include "IslandCore/Island/SectionDescriptor.h"

#include "UI/Components/HoverButton.h"

#include <QMargins>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class SectionTabButton;

class SectionTabRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int buttonSize = 28;
    static constexpr int spacing = 8;

    using OnSelect = std::function<void(const std::string& sectionID)>;

    SectionTabRow(std::vector<SectionDescriptor> sections, std::optional<std::string> selected,
                  std::map<std::string, int64_t> badges, OnSelect onSelect, QWidget* parent = nullptr);

    // Shows new sections, selection and badges; buttons of sections that stay
    // keep their hover state.
    void set(std::vector<SectionDescriptor> sections, std::optional<std::string> selected,
             std::map<std::string, int64_t> badges);
    void setOnSelect(OnSelect onSelect) { onSelect_ = std::move(onSelect); }

    const std::vector<SectionTabButton*>& buttons() const { return buttons_; }

    // The badge text of a count: none below 1, the count below 100, else "99+".
    static QString badgeText(int64_t count);
    // A badge's capsule for its text, and the capsule drawn (the count in
    // black on the accent colour, optionally edged in black); the satellite
    // buttons draw theirs alike.
    static QSizeF badgeSize(const QString& text);
    static void paintBadge(QPainter& painter, const QRectF& capsule, const QString& text, bool bordered = false);
    static QMargins overhang() { return {5, 4, 5, 0}; }

    // The size with every button shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The widest row of whole buttons (with the overhang) at most `available` wide.
    int fittingWidth(int available) const;
    // The buttons on show, from the first.
    int firstShown() const { return first_; }
    int shownCount() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    // How many whole buttons fit in a row `width` wide (at least one).
    int fitting(int width) const;
    int widthOf(int count) const;

    std::vector<SectionDescriptor> sections_;
    std::vector<SectionTabButton*> buttons_;
    OnSelect onSelect_;
    int first_ = 0;
    int shown_ = 0;
};

// One button of the row.
class SectionTabButton : public HoverButton {
    Q_OBJECT

public:
    SectionTabButton(SectionDescriptor section, QWidget* parent);
    ~SectionTabButton() override;

    const SectionDescriptor& section() const { return section_; }
    bool isSelected() const { return selected_; }
    int64_t badge() const { return badge_; }
    // Drawn faded: the row goes on beyond this button.
    bool isFaded() const { return faded_; }
    // The badge as shown, or null when there is none.
    QWidget* badgeView() const;

    void set(const SectionDescriptor& section, bool selected, int64_t badge);
    // Shows or hides the button with its badge; `faded` draws it faded.
    void setShown(bool shown, bool faded);
    // Puts the badge at the button's top-right corner (after the button moved).
    void placeBadge();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    class Badge;

    SectionDescriptor section_;
    bool selected_ = false;
    bool faded_ = false;
    bool inView_ = true;
    int64_t badge_ = 0;
    Badge* badgeView_;
};

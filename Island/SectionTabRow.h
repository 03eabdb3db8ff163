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

#include "IslandCore/Island/SectionDescriptor.h"

#include "UI/Components/HoverButton.h"

#include <QMargins>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    static QMargins overhang() { return {5, 4, 5, 0}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();

    std::vector<SectionDescriptor> sections_;
    std::vector<SectionTabButton*> buttons_;
    OnSelect onSelect_;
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
    // The badge as shown, or null when there is none.
    QWidget* badgeView() const;

    void set(const SectionDescriptor& section, bool selected, int64_t badge);
    // Puts the badge at the button's top-right corner (after the button moved).
    void placeBadge();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    class Badge;

    SectionDescriptor section_;
    bool selected_ = false;
    int64_t badge_ = 0;
    Badge* badgeView_;
};

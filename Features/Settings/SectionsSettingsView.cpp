#include "Features/Settings/SectionsSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "IslandCore/Island/SatelliteReorder.h"
#include "IslandCore/Island/SectionOrderSupport.h"
#include "Services/Island/FeatureRegistry.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolTable.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

constexpr int kRowHeight = 34;
constexpr std::array<SectionButtonPlacement, 3> kPlacements{
    SectionButtonPlacement::sides, SectionButtonPlacement::inside, SectionButtonPlacement::hidden};
const std::vector<SatelliteSide> kSides{SatelliteSide::left, SatelliteSide::under, SatelliteSide::right};

QToolButton* arrow(const char* symbol, const QString& tip, const QColor& colour) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolTable::icon(symbol, 11, colour));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

}  // namespace

SectionsSettingsView::SectionsSettingsView(SettingsStore& settings, const FeatureRegistry& registry, QWidget* parent)
    : SettingsForm(parent), settings_(settings), registry_(registry) {
    QFrame* buttons = addSection(text("Section buttons"));
    auto* group = new QButtonGroup(this);
    for (const char* choice : {"Small buttons around the island", "Inside the island", "Hidden (swipe to switch)"}) {
        auto* radio = new QRadioButton(text(choice));
        group->addButton(radio, static_cast<int>(placement_.size()));
        placement_.push_back(radio);
        addLeading(buttons, radio);
    }
    connect(group, &QButtonGroup::idClicked, this,
            [this](int index) { settings_.buttonPlacement.set(kPlacements.at(static_cast<std::size_t>(index))); });

    QFrame* sections = addSection();
    list_ = new QListWidget;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setResizeMode(QListView::Adjust);  // rows as wide as the list, whatever its width
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    addWide(sections, list_);
    // A dragged row: the list's order is the new order.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] { settings_.sectionOrder.set(rowIds()); });
    addCaption(sections,
               text("Turn sections on or off, reorder them (drag a row, use the arrows, or drag the buttons on the "
                    "island itself), and choose left of, under or right of the island for each button. Side "
                    "columns never grow taller than the island; buttons that don't fit move to the row "
                    "underneath. A section that's off also stops its background work."));

    // A publication comes before the store holds the new value: each
    // observer works from the value it is given.
    SettingsBinder& bind = binder();
    bind.observe(settings.sectionOrder, [this](const std::vector<std::string>& stored) {
        const auto ids = SectionOrderSupport::merged(stored, registry_.ids());
        if (rowIds() != ids) rebuildRows(ids);
        showRowStates(settings_.disabledSections.value(), settings_.sectionSides.value(),
                      settings_.buttonPlacement.value());
    });
    bind.observe(settings.buttonPlacement, [this](SectionButtonPlacement placement) {
        const auto index = std::find(kPlacements.begin(), kPlacements.end(), placement) - kPlacements.begin();
        if (index < static_cast<long>(placement_.size())) {
            const QSignalBlocker quiet(placement_[static_cast<std::size_t>(index)]);
            placement_[static_cast<std::size_t>(index)]->setChecked(true);
        }
        showRowStates(settings_.disabledSections.value(), settings_.sectionSides.value(), placement);
    });
    bind.observe(settings.disabledSections, [this](const std::set<std::string>& disabled) {
        showRowStates(disabled, settings_.sectionSides.value(), settings_.buttonPlacement.value());
    });
    bind.observe(settings.sectionSides, [this](const SettingsJsonForms::SectionSides& sides) {
        showRowStates(settings_.disabledSections.value(), sides, settings_.buttonPlacement.value());
    });
    finish();
}

std::vector<std::string> SectionsSettingsView::order() const {
    return SectionOrderSupport::merged(settings_.sectionOrder.value(), registry_.ids());
}

std::vector<std::string> SectionsSettingsView::rowIds() const {
    std::vector<std::string> ids;
    for (int i = 0; i < list_->count(); ++i) ids.push_back(list_->item(i)->data(Qt::UserRole).toString().toStdString());
    return ids;
}

const SectionsSettingsView::Row* SectionsSettingsView::row(const std::string& id) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == id; });
    return found == rows_.end() ? nullptr : &*found;
}

QCheckBox* SectionsSettingsView::enabledToggle(const std::string& id) const {
    return row(id) ? row(id)->toggle : nullptr;
}
QAbstractButton* SectionsSettingsView::upButton(const std::string& id) const { return row(id) ? row(id)->up : nullptr; }
QAbstractButton* SectionsSettingsView::downButton(const std::string& id) const {
    return row(id) ? row(id)->down : nullptr;
}
SettingsSegments* SectionsSettingsView::sidePicker(const std::string& id) const {
    return row(id) ? row(id)->side : nullptr;
}

void SectionsSettingsView::rebuildRows(const std::vector<std::string>& ids) {
    list_->clear();
    rows_.clear();
    for (const std::string& id : ids) {
        if (!registry_.module(id)) continue;
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, QString::fromStdString(id));
        item->setSizeHint(QSize(0, kRowHeight));
        list_->setItemWidget(item, makeRow(id));
    }
    list_->setFixedHeight(std::max(1, list_->count()) * kRowHeight + 2);
}

QWidget* SectionsSettingsView::makeRow(const std::string& id) {
    const auto module = registry_.module(id);
    const QColor ink = palette().color(QPalette::WindowText);
    Row r;
    r.id = id;
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(4, 0, 4, 0);
    r.toggle = new QCheckBox(QString::fromStdString(module->title()));
    r.toggle->setIcon(SymbolTable::icon(module->systemImage(), 12, ink));
    layout->addWidget(r.toggle);
    layout->addStretch(1);
    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(2);
    QToolButton* up = arrow("chevron.up", text("Move up"), ink);
    QToolButton* down = arrow("chevron.down", text("Move down"), ink);
    r.up = up;
    r.down = down;
    arrows->addWidget(up);
    arrows->addWidget(down);
    layout->addLayout(arrows);
    r.side = new SettingsSegments({QString(), QString(), QString()});
    const std::array<std::pair<const char*, const char*>, 3> sides{
        {{"rectangle.lefthalf.inset.filled", "Left of the island"},
         {"rectangle.bottomhalf.inset.filled", "Under the island"},
         {"rectangle.righthalf.inset.filled", "Right of the island"}}};
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* segment = r.side->button(i);
        segment->setIcon(SymbolTable::icon(sides[static_cast<std::size_t>(i)].first, 12, ink));
        segment->setToolTip(text(sides[static_cast<std::size_t>(i)].second));
        segment->setAccessibleName(segment->toolTip());
    }
    r.side->setFixedWidth(120);
    layout->addWidget(r.side);

    connect(r.toggle, &QCheckBox::toggled, this, [this, id](bool on) {
        std::set<std::string> disabled = settings_.disabledSections.value();
        if (on)
            disabled.erase(id);
        else
            disabled.insert(id);
        settings_.disabledSections.set(disabled);
    });
    connect(up, &QToolButton::clicked, this, [this, id] { step(id, -1); });
    connect(down, &QToolButton::clicked, this, [this, id] { step(id, +1); });
    connect(r.side, &SettingsSegments::activated, this, [this, id](int index) {
        if (index < 0 || index >= static_cast<int>(kSides.size())) return;
        SettingsJsonForms::SectionSides chosen = settings_.sectionSides.value();
        chosen[id] = kSides[static_cast<std::size_t>(index)];
        settings_.sectionSides.set(chosen);
    });
    rows_.push_back(r);
    return widget;
}

void SectionsSettingsView::step(const std::string& id, int delta) {
    settings_.sectionOrder.set(SatelliteReorder::step(id, order(), delta));
}

// The toggles, arrows and side pickers as these settings have them, in place.
void SectionsSettingsView::showRowStates(const std::set<std::string>& disabled,
                                         const SettingsJsonForms::SectionSides& sides,
                                         SectionButtonPlacement placement) {
    const bool besides = placement == SectionButtonPlacement::sides;
    const std::vector<std::string> ids = rowIds();
    for (const Row& r : rows_) {
        const bool off = disabled.count(r.id) != 0;
        {
            const QSignalBlocker quiet(r.toggle);
            r.toggle->setChecked(!off);
        }
        r.up->setEnabled(!ids.empty() && ids.front() != r.id);
        r.down->setEnabled(!ids.empty() && ids.back() != r.id);
        const auto side = sides.find(r.id);
        r.side->setCurrentIndex(
            SettingsBinder::indexOf(kSides, side == sides.end() ? SatelliteSide::under : side->second));
        r.side->setEnabled(!off);
        r.side->setVisible(besides);
    }
}

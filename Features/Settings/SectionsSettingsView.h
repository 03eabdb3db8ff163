#pragma once

// The Sections page: where the section buttons are shown, and for every
// section of the registry (in the user's order) whether it is on, its place
// in the list (arrows or dragging a row) and the side of the island its
// button sits on. Everything is stored in the settings store at once; the
// rows follow the store, so an order changed on the island shows here too.

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Island/SatelliteSide.h"
#include "IslandCore/Island/SectionButtonPlacement.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FeatureRegistry;
class QAbstractButton;
class QCheckBox;
class QListWidget;
class QRadioButton;
class SettingsStore;

class SectionsSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    SectionsSettingsView(SettingsStore& settings, const FeatureRegistry& registry, QWidget* parent = nullptr);

    // The placement choices, in order: around the island, inside, hidden.
    QRadioButton* placementButton(int index) const { return placement_.at(static_cast<std::size_t>(index)); }
    QListWidget* list() const { return list_; }
    // The section ids of the rows, top to bottom.
    std::vector<std::string> rowIds() const;
    // The controls of the row of `id` (null when it has no row).
    QCheckBox* enabledToggle(const std::string& id) const;
    QAbstractButton* upButton(const std::string& id) const;
    QAbstractButton* downButton(const std::string& id) const;
    SettingsSegments* sidePicker(const std::string& id) const;

private:
    struct Row {
        std::string id;
        QCheckBox* toggle = nullptr;
        QAbstractButton* up = nullptr;
        QAbstractButton* down = nullptr;
        SettingsSegments* side = nullptr;
    };
    // The ids shown: the stored order merged with the registry's sections.
    std::vector<std::string> order() const;
    void rebuildRows(const std::vector<std::string>& ids);
    QWidget* makeRow(const std::string& id);
    const Row* row(const std::string& id) const;
    void step(const std::string& id, int delta);
    void showRowStates(const std::set<std::string>& disabled, const std::map<std::string, SatelliteSide>& sides,
                       SectionButtonPlacement placement);

    SettingsStore& settings_;
    const FeatureRegistry& registry_;
    std::vector<QRadioButton*> placement_;
    QListWidget* list_ = nullptr;
    std::vector<Row> rows_;
};

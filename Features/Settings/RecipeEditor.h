#pragma once

// The editor of one shelf recipe on the Shelf page: a group, collapsed at
// first, whose header names the recipe and sums up its steps, and whose body
// edits the name and the steps (change, move up, remove, add) and deletes the
// recipe. Every edit is written at once into the stored list, to the recipe
// with the editor's id (an edit for a recipe that is gone changes nothing).
// The page hands the editor each new copy of its recipe; the editor updates
// in place, so the name field keeps its focus and the group stays open.

#include "IslandCore/Shelf/ShelfRecipe.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class SettingsStore;

class RecipeEditor final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumSide = 100;
    static constexpr int kMaximumSide = 8000;

    RecipeEditor(ShelfRecipe recipe, SettingsStore& settings, QWidget* parent = nullptr);
    ~RecipeEditor() override;

    const std::string& recipeID() const { return recipe_.id; }
    // A fresh copy of the stored recipe (same id).
    void setRecipe(const ShelfRecipe& recipe);

    bool isExpanded() const;
    void setExpanded(bool expanded);

    // The controls, for tests and the page.
    QToolButton* header() const { return header_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* summaryLabel() const { return summary_; }
    QLineEdit* nameField() const { return nameField_; }
    int stepCount() const { return static_cast<int>(rows_.size()); }
    QLabel* stepNumber(int index) const;
    QSpinBox* sideStepper(int index) const;
    QComboBox* formatPicker(int index) const;
    QSlider* qualitySlider(int index) const;
    QLabel* qualityText(int index) const;
    QToolButton* moveUpButton(int index) const;
    QToolButton* removeButton(int index) const;
    // Appends a step of the kind of the "Add Step" menu's item: 0 resize, 1 convert, 2 remove metadata.
    void addStep(int kind);
    QPushButton* addStepButton() const { return addStep_; }
    QPushButton* deleteButton() const { return delete_; }

    // The quality a slider position stands for: a multiple of 0.05.
    static double roundedQuality(double value);

private:
    struct Row {
        std::size_t kind = 0;  // the step's variant index
        QWidget* widget = nullptr;
        QLabel* number = nullptr;
        QSpinBox* side = nullptr;
        QComboBox* format = nullptr;
        QSlider* quality = nullptr;
        QLabel* percent = nullptr;
        QToolButton* up = nullptr;
        QToolButton* remove = nullptr;
    };
    void update(const std::function<void(ShelfRecipe&)>& change);
    void replaceStep(int index, const ShelfRecipeStep& step);
    void rebuildRows();
    void showStep(Row& row, const ShelfRecipeStep& step, int index);
    Row makeRow(const ShelfRecipeStep& step, int index);
    void deleteRecipe();

    ShelfRecipe recipe_;
    SettingsStore& settings_;
    QToolButton* header_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* body_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QVBoxLayout* stepsLayout_ = nullptr;
    std::vector<Row> rows_;
    QPushButton* addStep_ = nullptr;
    QPushButton* delete_ = nullptr;
};

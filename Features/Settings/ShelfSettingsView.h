#pragma once

// The Shelf page: how the floating shelf is summoned (hot corner, its size,
// the peek handle, shaking, revealing on a drag), how items leave the shelf,
// the recipes (one editor each, plus "New Recipe") and the pinned
// destination folders. The rows follow the store: the corner's rows come and
// go with the corner, the editors with the recipes, the destination rows with
// the stored bookmarks.

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Shelf/ShelfPinnedFolder.h"
#include "IslandCore/Shelf/ShelfRecipe.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class RecipeEditor;
class SettingsStore;

class ShelfSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    using Pinned = ShelfPinnedFolder;

    // What the page uses of the shelf service and the desktop.
    struct Shelf {
        // The pinned folders, in stored order, the missing ones among them.
        std::function<std::vector<Pinned>()> destinations;
        // Lets the user choose folders to pin.
        std::function<void()> addDestination;
        // Unpins the folder, whether it resolves or is missing.
        std::function<void(const std::filesystem::path&)> removeDestination;
        // Shows the shelf's own folder (created when missing) in the file manager.
        std::function<void()> showShelfFiles;
        // A new recipe identifier.
        std::function<std::string()> newRecipeID;
    };

    static inline const SettingsFormSupport::SliderScale triggerScale{4, 24, 1};

    ShelfSettingsView(SettingsStore& settings, Shelf shelf, QWidget* parent = nullptr);

    QComboBox* cornerPicker() const { return corner_; }
    QWidget* triggerRow() const { return triggerRow_; }
    QSlider* triggerSlider() const { return trigger_; }
    QLabel* triggerText() const { return triggerText_; }
    QWidget* handleRow() const { return handleRow_; }
    QComboBox* expiryPicker() const { return expiry_; }
    QPushButton* showFilesButton() const { return showFiles_; }
    const std::vector<RecipeEditor*>& recipeEditors() const { return editors_; }
    QPushButton* newRecipeButton() const { return newRecipe_; }
    // The folders listed, in order, and the "Remove" button of each.
    std::vector<Pinned> listedDestinations() const;
    QPushButton* removeDestinationButton(int index) const;
    QPushButton* addDestinationButton() const { return addDestination_; }

private:
    void showRecipes(const std::vector<ShelfRecipe>& recipes);
    void showDestinations();

    SettingsStore& settings_;
    Shelf shelf_;
    QComboBox* corner_ = nullptr;
    QWidget* triggerRow_ = nullptr;
    QSlider* trigger_ = nullptr;
    QLabel* triggerText_ = nullptr;
    QWidget* handleRow_ = nullptr;
    QComboBox* expiry_ = nullptr;
    QPushButton* showFiles_ = nullptr;
    QVBoxLayout* recipes_ = nullptr;
    std::vector<RecipeEditor*> editors_;
    QPushButton* newRecipe_ = nullptr;
    QVBoxLayout* destinationRows_ = nullptr;
    std::vector<std::pair<Pinned, QPushButton*>> destinations_;
    QPushButton* addDestination_ = nullptr;
};

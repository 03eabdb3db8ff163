#include "Features/Settings/ShelfSettingsView.h"

#include "Features/Settings/RecipeEditor.h"
#include "Features/Settings/SettingsControls.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolTable.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* column(QVBoxLayout*& layout) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return widget;
}

}  // namespace

ShelfSettingsView::ShelfSettingsView(SettingsStore& settings, Shelf shelf, QWidget* parent)
    : SettingsForm(parent), settings_(settings), shelf_(std::move(shelf)) {
    SettingsBinder& bind = binder();

    QFrame* summon = addSection(text("Summon"));
    corner_ = SettingsControls::picker(
        {text("Off"), text("Bottom left"), text("Top left"), text("Bottom right"), text("Top right")});
    addRow(summon, text("Hot corner"), corner_);
    bind.choice(corner_, settings.shelfHotCorner,
                {ScreenCorner::off, ScreenCorner::bottomLeft, ScreenCorner::topLeft, ScreenCorner::bottomRight,
                 ScreenCorner::topRight});
    trigger_ = SettingsControls::slider();
    triggerText_ = SettingsControls::valueText(44);
    triggerRow_ = addRow(summon, text("Trigger size"), SettingsControls::sliderWithText(trigger_, triggerText_));
    bind.slider(trigger_, settings.shelfHotZoneSize, triggerScale, triggerText_, &SettingsFormSupport::pointsText);
    auto* handle = SettingsControls::toggle();
    handleRow_ = addRow(summon, text("Show a small handle in the corner when the shelf has items"), handle);
    bind.toggle(handle, settings.shelfPeekHandle);
    bind.observe(settings.shelfHotCorner, [this](ScreenCorner corner) {
        triggerRow_->setVisible(corner != ScreenCorner::off);
        handleRow_->setVisible(corner != ScreenCorner::off);
    });
    auto* shake = SettingsControls::toggle();
    addRow(summon, text("Shake the pointer while dragging to open the shelf"), shake);
    bind.toggle(shake, settings.shelfShakeToSummon);
    auto* reveal = SettingsControls::toggle();
    addRow(summon, text("Open the shelf when a file is dragged near the closed island"), reveal);
    bind.toggle(reveal, settings.shelfRevealOnDrag);
    addCaption(summon, text("If your desktop uses a hot corner in the same place, pick another corner here."));

    QFrame* items = addSection(text("Items"));
    auto* removeAfterDrag = SettingsControls::toggle();
    addRow(items, text("Remove items after dragging them out"), removeAfterDrag);
    bind.toggle(removeAfterDrag, settings.shelfRemoveAfterDrag);
    expiry_ =
        SettingsControls::picker({text("Never"), text("After 1 hour"), text("After 1 day"), text("After 1 week")});
    addRow(items, text("Remove items automatically"), expiry_);
    bind.choice(expiry_, settings.shelfExpiry,
                {ShelfExpiry::off, ShelfExpiry::oneHour, ShelfExpiry::oneDay, ShelfExpiry::oneWeek});
    showFiles_ = new QPushButton(linuxText("Show Shelf Files in Finder"));
    addLeading(items, showFiles_);
    connect(showFiles_, &QPushButton::clicked, this, [this] {
        if (shelf_.showShelfFiles) shelf_.showShelfFiles();
    });

    QFrame* recipes = addSection(text("Recipes (one-click image pipelines)"));
    addWide(recipes, column(recipes_));
    newRecipe_ = new QPushButton(text("New Recipe"));
    addLeading(recipes, newRecipe_);
    connect(newRecipe_, &QPushButton::clicked, this, [this] {
        if (!shelf_.newRecipeID) return;
        std::vector<ShelfRecipe> list = settings_.shelfRecipes.value();
        list.push_back({shelf_.newRecipeID(), text("New Recipe").toStdString(), {ShelfRecipeStep::resize(1600)}});
        settings_.shelfRecipes.set(std::move(list));
    });
    bind.observe(settings.shelfRecipes, [this](const std::vector<ShelfRecipe>& list) { showRecipes(list); });

    QFrame* destinations = addSection(text("Destinations"));
    addWide(destinations, column(destinationRows_));
    addDestination_ = new QPushButton(text("Add Destination\u2026"));
    addLeading(destinations, addDestination_);
    connect(addDestination_, &QPushButton::clicked, this, [this] {
        if (shelf_.addDestination) shelf_.addDestination();
    });
    addCaption(destinations,
               text("Drop shelf items on a destination to copy them there. Originals are never moved or changed by "
                    "shelf actions."));
    // The folders are resolved from the stored bookmarks, which the store
    // holds only once this publication is over: listed from the event loop.
    showDestinations();
    bind.keep(settings.shelfDestinations.publisher().dropFirst().sink([this](const auto&) {
        QMetaObject::invokeMethod(this, &ShelfSettingsView::showDestinations, Qt::QueuedConnection);
    }));
    finish();
}

// One editor per stored recipe, in stored order: an editor whose recipe is
// still stored takes the new copy in place (it stays open, its field keeps
// the focus); the others go.
void ShelfSettingsView::showRecipes(const std::vector<ShelfRecipe>& recipes) {
    std::vector<RecipeEditor*> kept;
    for (const ShelfRecipe& recipe : recipes) {
        if (std::any_of(kept.begin(), kept.end(), [&](RecipeEditor* e) { return e->recipeID() == recipe.id; }))
            continue;
        const auto found =
            std::find_if(editors_.begin(), editors_.end(), [&](RecipeEditor* e) { return e->recipeID() == recipe.id; });
        RecipeEditor* editor = nullptr;
        if (found != editors_.end()) {
            editor = *found;
            editors_.erase(found);
            editor->setRecipe(recipe);
        } else {
            editor = new RecipeEditor(recipe, settings_);
        }
        recipes_->insertWidget(static_cast<int>(kept.size()), editor);
        editor->show();
        kept.push_back(editor);
    }
    for (RecipeEditor* gone : editors_) {
        gone->hide();
        gone->deleteLater();  // its own "Delete Recipe" may be running
    }
    editors_ = std::move(kept);
}

void ShelfSettingsView::showDestinations() {
    for (auto& [folder, button] : destinations_) {
        QWidget* row = button->parentWidget();
        row->hide();
        row->deleteLater();
    }
    destinations_.clear();
    if (!shelf_.destinations) return;
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor secondary = secondaryColor(palette());
    for (const Pinned& pinned : shelf_.destinations()) {
        const std::filesystem::path& folder = pinned.folder;
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(6);
        auto* symbol = new QLabel(row);
        // A folder that is gone is listed dimmed, so that it can be removed.
        symbol->setPixmap(SymbolTable::icon("folder", 12, pinned.missing ? secondary : ink).pixmap(16, 16));
        layout->addWidget(symbol);
        auto* name = new QLabel(QString::fromStdString(folder.filename().string()), row);
        name->setTextFormat(Qt::PlainText);
        if (pinned.missing) LabelSupport::setTextColor(name, secondary);
        layout->addWidget(name);
        auto* parentPath = new QLabel(row);
        parentPath->setFont(captionFont(font()));
        LabelSupport::setTextColor(parentPath, secondary);
        const QString path = QString::fromStdString(folder.parent_path().string());
        const QString caption = pinned.missing ? text("Missing:") + QLatin1Char(' ') + path : path;
        parentPath->setToolTip(pinned.missing ? text("This folder is missing.") + QLatin1Char('\n') +
                                                    QString::fromStdString(folder.string())
                                              : path);
        parentPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        parentPath->setText(parentPath->fontMetrics().elidedText(caption, Qt::ElideMiddle, 260));
        layout->addWidget(parentPath, 1);
        auto* remove = new QPushButton(text("Remove"), row);
        layout->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, folder] {
            if (shelf_.removeDestination) shelf_.removeDestination(folder);
        });
        destinationRows_->addWidget(row);
        row->show();
        destinations_.emplace_back(pinned, remove);
    }
}

std::vector<ShelfSettingsView::Pinned> ShelfSettingsView::listedDestinations() const {
    std::vector<Pinned> folders;
    for (const auto& [pinned, button] : destinations_) folders.push_back(pinned);
    return folders;
}

QPushButton* ShelfSettingsView::removeDestinationButton(int index) const {
    return destinations_.at(static_cast<std::size_t>(index)).second;
}

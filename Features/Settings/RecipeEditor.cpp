#include "Features/Settings/RecipeEditor.h"

#include "Features/Settings/SettingsControls.h"
#include "Features/Settings/SettingsForm.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/MenuButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QStringList kFormats{QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                           QStringLiteral("tiff")};
constexpr double kDefaultQuality = 0.8;
constexpr int kSliderScale = 1000;  // the quality slider counts thousandths

QString words(std::string_view english) { return SettingsForm::text(english); }

bool hasQuality(const std::string& format) { return format == "jpeg" || format == "heic"; }

QLabel* secondaryLabel(const QString& value, QWidget* parent, bool monospacedDigits) {
    QLabel* label = monospacedDigits ? SettingsControls::valueText(36) : new QLabel;
    label->setParent(parent);
    label->setText(value);
    label->setTextFormat(Qt::PlainText);
    LabelSupport::setTextColor(label, SettingsForm::secondaryColor(label->palette()));
    return label;
}

QToolButton* symbolButton(const char* symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolTable::icon(symbol, 12, button->palette().color(QPalette::WindowText)));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

}  // namespace

RecipeEditor::RecipeEditor(ShelfRecipe recipe, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), recipe_(std::move(recipe)), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(4);

    // Header: a disclosure arrow, the symbol and name, and the summary.
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    header_ = new QToolButton(this);
    header_->setAutoRaise(true);
    header_->setArrowType(Qt::RightArrow);
    header_->setAccessibleName(words("Show Steps"));
    top->addWidget(header_);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolTable::icon("wand.and.stars", 12, palette().color(QPalette::WindowText)).pixmap(16, 16));
    top->addWidget(symbol);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    top->addWidget(name_);
    summary_ = secondaryLabel(QString(), this, false);
    summary_->setFont(SettingsForm::captionFont(font()));
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(summary_, 1);
    layout->addLayout(top);

    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(22, 0, 0, 4);
    bodyLayout->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(words("Name"), body_));
    nameField_ = new QLineEdit(body_);
    nameRow->addWidget(nameField_, 1);
    bodyLayout->addLayout(nameRow);
    stepsLayout_ = new QVBoxLayout;
    stepsLayout_->setSpacing(2);
    bodyLayout->addLayout(stepsLayout_);
    auto* bottom = new QHBoxLayout;
    // A step picked for a recipe deleted meanwhile changes nothing (see update).
    addStep_ = new MenuButton(
        words("Add Step"),
        [this](ContextMenu& menu) {
            int kind = 0;
            for (const char* item : {"Resize", "Convert", "Remove Metadata"})
                menu.addItem(words(item), [this, k = kind++] { addStep(k); });
        },
        body_);
    bottom->addWidget(addStep_);
    bottom->addStretch(1);
    delete_ = new QPushButton(words("Delete Recipe"), body_);
    QPalette destructive = delete_->palette();
    destructive.setColor(QPalette::ButtonText, DesignTokens::FormPalette::destructive);
    delete_->setPalette(destructive);
    bottom->addWidget(delete_);
    bodyLayout->addLayout(bottom);
    layout->addWidget(body_);
    body_->hide();

    connect(header_, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    // Every keystroke is stored as it stands (not trimmed; empty is kept).
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& value) { update([name = value.toStdString()](ShelfRecipe& r) { r.name = name; }); });
    connect(delete_, &QPushButton::clicked, this, &RecipeEditor::deleteRecipe);

    const ShelfRecipe first = recipe_;
    recipe_.steps.clear();
    setRecipe(first);
}

RecipeEditor::~RecipeEditor() = default;

bool RecipeEditor::isExpanded() const { return !body_->isHidden(); }

void RecipeEditor::setExpanded(bool expanded) {
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

double RecipeEditor::roundedQuality(double value) { return std::round(value * 20) / 20; }

void RecipeEditor::setRecipe(const ShelfRecipe& recipe) {
    const bool sameKinds = std::equal(
        recipe.steps.begin(), recipe.steps.end(), recipe_.steps.begin(), recipe_.steps.end(),
        [](const ShelfRecipeStep& a, const ShelfRecipeStep& b) { return a.value.index() == b.value.index(); });
    recipe_ = recipe;
    name_->setText(QString::fromStdString(recipe_.name));
    summary_->setText(QString::fromStdString(recipe_.summary()));
    const QString name = QString::fromStdString(recipe_.name);
    if (nameField_->text() != name) {
        const QSignalBlocker quiet(nameField_);
        nameField_->setText(name);
    }
    if (!sameKinds) {
        rebuildRows();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) showStep(rows_[i], recipe_.steps[i], static_cast<int>(i));
}

void RecipeEditor::rebuildRows() {
    for (Row& row : rows_) {
        row.widget->hide();
        row.widget->deleteLater();  // a row's own button may be the one being clicked
    }
    rows_.clear();
    for (std::size_t i = 0; i < recipe_.steps.size(); ++i) {
        rows_.push_back(makeRow(recipe_.steps[i], static_cast<int>(i)));
        stepsLayout_->addWidget(rows_.back().widget);
        rows_.back().widget->show();
    }
}

RecipeEditor::Row RecipeEditor::makeRow(const ShelfRecipeStep& step, int index) {
    Row row;
    row.kind = step.value.index();
    row.widget = new QWidget(body_);
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row.number = secondaryLabel(QString(), row.widget, true);
    row.number->setFixedWidth(22);
    layout->addWidget(row.number);

    if (std::holds_alternative<ShelfRecipeStep::Resize>(step.value)) {
        row.side = new QSpinBox(row.widget);
        row.side->setRange(kMinimumSide, kMaximumSide);
        row.side->setSingleStep(100);
        row.side->setPrefix(words("Longest side") + QLatin1Char(' '));
        row.side->setSuffix(QStringLiteral(" px"));
        layout->addWidget(row.side);
        connect(row.side, &QSpinBox::valueChanged, this,
                [this, index](int value) { replaceStep(index, ShelfRecipeStep::resize(value)); });
    } else if (std::holds_alternative<ShelfRecipeStep::Convert>(step.value)) {
        row.format = new QComboBox(row.widget);
        for (const QString& format : kFormats) row.format->addItem(format.toUpper(), format);
        row.format->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout->addWidget(row.format);
        row.quality = new QSlider(Qt::Horizontal, row.widget);
        row.quality->setRange(static_cast<int>(0.3 * kSliderScale), kSliderScale);
        row.quality->setFixedWidth(120);
        layout->addWidget(row.quality);
        row.percent = secondaryLabel(QString(), row.widget, true);
        layout->addWidget(row.percent);
        // The format changes; the quality stays as it is, even where it is not used.
        connect(row.format, &QComboBox::activated, this, [this, index](int choice) {
            if (index >= static_cast<int>(recipe_.steps.size())) return;
            const auto* convert =
                std::get_if<ShelfRecipeStep::Convert>(&recipe_.steps[static_cast<std::size_t>(index)].value);
            replaceStep(index, ShelfRecipeStep::convert(kFormats.value(choice).toStdString(),
                                                        convert ? convert->quality : std::nullopt));
        });
        connect(row.quality, &QSlider::valueChanged, this, [this, index](int value) {
            if (index >= static_cast<int>(recipe_.steps.size())) return;
            const auto* convert =
                std::get_if<ShelfRecipeStep::Convert>(&recipe_.steps[static_cast<std::size_t>(index)].value);
            replaceStep(index, ShelfRecipeStep::convert(convert ? convert->format : "jpeg",
                                                        roundedQuality(double(value) / kSliderScale)));
        });
    } else {
        layout->addWidget(new QLabel(words("Remove metadata (location, camera\u2026)"), row.widget));
    }
    layout->addStretch(1);
    row.up = symbolButton("chevron.up", words("Move Up"), row.widget);
    row.remove = symbolButton("minus.circle", words("Remove Step"), row.widget);
    layout->addWidget(row.up);
    layout->addWidget(row.remove);
    connect(row.up, &QToolButton::clicked, this, [this, index] {
        update([index](ShelfRecipe& r) {
            if (index > 0 && index < static_cast<int>(r.steps.size()))
                std::swap(r.steps[static_cast<std::size_t>(index)], r.steps[static_cast<std::size_t>(index - 1)]);
        });
    });
    connect(row.remove, &QToolButton::clicked, this, [this, index] {
        update([index](ShelfRecipe& r) {
            if (index < static_cast<int>(r.steps.size())) r.steps.erase(r.steps.begin() + index);
        });
    });
    showStep(row, step, index);
    return row;
}

// The row's controls as the step has them, without writing anything.
void RecipeEditor::showStep(Row& row, const ShelfRecipeStep& step, int index) {
    row.number->setText(QString::number(index + 1) + QLatin1Char('.'));
    row.up->setEnabled(index > 0);
    if (const auto* resize = std::get_if<ShelfRecipeStep::Resize>(&step.value)) {
        const QSignalBlocker quiet(row.side);
        row.side->setValue(
            static_cast<int>(std::clamp<std::int64_t>(resize->maxDimension, kMinimumSide, kMaximumSide)));
    } else if (const auto* convert = std::get_if<ShelfRecipeStep::Convert>(&step.value)) {
        {
            const QSignalBlocker quiet(row.format);
            row.format->setCurrentIndex(kFormats.indexOf(QString::fromStdString(convert->format)));
        }
        const bool withQuality = hasQuality(convert->format);
        row.quality->setVisible(withQuality);
        row.percent->setVisible(withQuality);
        double quality = convert->quality.value_or(kDefaultQuality);
        if (!std::isfinite(quality)) quality = kDefaultQuality;
        {
            const QSignalBlocker quiet(row.quality);
            row.quality->setValue(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * kSliderScale)));
        }
        row.percent->setText(QString::number(std::lround(std::clamp(quality, 0.0, 1.0) * 100)) + QLatin1Char('%'));
    }
}

QLabel* RecipeEditor::stepNumber(int index) const { return rows_.at(static_cast<std::size_t>(index)).number; }
QSpinBox* RecipeEditor::sideStepper(int index) const { return rows_.at(static_cast<std::size_t>(index)).side; }
QComboBox* RecipeEditor::formatPicker(int index) const { return rows_.at(static_cast<std::size_t>(index)).format; }
QSlider* RecipeEditor::qualitySlider(int index) const { return rows_.at(static_cast<std::size_t>(index)).quality; }
QLabel* RecipeEditor::qualityText(int index) const { return rows_.at(static_cast<std::size_t>(index)).percent; }
QToolButton* RecipeEditor::moveUpButton(int index) const { return rows_.at(static_cast<std::size_t>(index)).up; }
QToolButton* RecipeEditor::removeButton(int index) const { return rows_.at(static_cast<std::size_t>(index)).remove; }

void RecipeEditor::addStep(int kind) {
    const ShelfRecipeStep step = kind == 0   ? ShelfRecipeStep::resize(1600)
                                 : kind == 1 ? ShelfRecipeStep::convert("jpeg", kDefaultQuality)
                                             : ShelfRecipeStep::stripMetadata();
    update([step](ShelfRecipe& r) { r.steps.push_back(step); });
}

// The one write path: the change is made to the stored recipe with this id.
void RecipeEditor::update(const std::function<void(ShelfRecipe&)>& change) {
    std::vector<ShelfRecipe> recipes = settings_.shelfRecipes.value();
    const auto found =
        std::find_if(recipes.begin(), recipes.end(), [&](const ShelfRecipe& r) { return r.id == recipe_.id; });
    if (found == recipes.end()) return;
    change(*found);
    settings_.shelfRecipes.set(std::move(recipes));
}

void RecipeEditor::replaceStep(int index, const ShelfRecipeStep& step) {
    update([index, &step](ShelfRecipe& r) {
        if (index >= 0 && index < static_cast<int>(r.steps.size())) r.steps[static_cast<std::size_t>(index)] = step;
    });
}

void RecipeEditor::deleteRecipe() {
    std::vector<ShelfRecipe> recipes = settings_.shelfRecipes.value();
    std::erase_if(recipes, [this](const ShelfRecipe& r) { return r.id == recipe_.id; });
    settings_.shelfRecipes.set(std::move(recipes));
}

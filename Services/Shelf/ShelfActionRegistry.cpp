#include "Services/Shelf/ShelfActionRegistry.h"

#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfFileTools.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include "IslandCore/Shelf/ShelfActionSupport.h"

#include <array>

namespace {

using K = ShelfFileKind;
using S = ShelfRecipeStep;

constexpr std::array<std::int64_t, 4> kResizeSizes{800, 1280, 1600, 2400};
constexpr std::array<const char*, 4> kConvertFormats{"png", "jpeg", "heic", "tiff"};

std::string localized(std::string_view english) { return AppResources::localized(english); }

std::string uppercased(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

ShelfActionRegistry::ShelfActionRegistry(ShelfEngine& engine, SettingsStore& settings, FileTypes& fileTypes)
    : engine_(engine), settings_(settings), fileTypes_(fileTypes) {}

std::vector<ShelfAction> ShelfActionRegistry::all() const {
    std::call_once(built_, [this] { table_ = makeTable(); });
    return table_;
}

std::vector<ShelfAction> ShelfActionRegistry::makeTable() const {
    ShelfEngine* engine = &engine_;
    const std::set<K> image{K::image};
    const auto recipeRun = [engine](std::vector<ShelfRecipeStep> steps, std::string suffix) {
        return [engine, steps = std::move(steps), suffix = std::move(suffix)](const ShelfActionInput& input) {
            return engine->recipe(input, steps, suffix);
        };
    };
    const auto engineRun = [engine](ShelfEngine::Results (ShelfEngine::*member)(const ShelfActionInput&)) {
        return [engine, member](const ShelfActionInput& input) { return (engine->*member)(input); };
    };

    std::vector<ShelfAction> table;
    table.push_back({"compress", localized("Compress"), "arrow.down.right.and.arrow.up.left", image, 1, std::nullopt,
                     recipeRun({S::convert("jpeg", 0.6)}, "(compressed)")});
    for (const auto size : kResizeSizes) {
        const std::string number = std::to_string(size);
        table.push_back({"resize." + number, number + " px", "arrow.up.left.and.arrow.down.right", image, 1,
                         localized("Resize"), recipeRun({S::resize(size)}, "(" + number + " px)")});
    }
    for (const auto* format : kConvertFormats) {
        table.push_back({std::string("convert.") + format, uppercased(format), "arrow.triangle.2.circlepath", image, 1,
                         localized("Convert to"), recipeRun({S::convert(format, std::nullopt)}, "")});
    }
    table.push_back({"strip", localized("Remove Metadata"), "location.slash", image, 1, std::nullopt,
                     recipeRun({S::stripMetadata()}, "(clean)")});
    table.push_back({"ocr", localized("Copy Text (OCR)"), "text.viewfinder", image, 1, std::nullopt,
                     engineRun(&ShelfEngine::ocrImages)});
    table.push_back({"removebg", localized("Remove Background"), "person.crop.rectangle", image, 1, std::nullopt,
                     engineRun(&ShelfEngine::removeBackground)});
    table.push_back({"annotate",
                     localized("Mark Up a Copy"),
                     "pencil.tip.crop.circle",
                     {K::image, K::pdf},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::annotate)});
    table.push_back({"copypng", localized("Copy as PNG"), "doc.on.clipboard", image, 1, std::nullopt,
                     engineRun(&ShelfEngine::copyAsPNG)});
    table.push_back({"pdf.merge",
                     localized("Merge PDFs"),
                     "doc.on.doc",
                     {K::pdf},
                     2,
                     std::nullopt,
                     engineRun(&ShelfEngine::mergePDFs)});
    table.push_back({"pdf.split",
                     localized("Split into Pages"),
                     "square.split.2x1",
                     {K::pdf},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::splitPDFs)});
    table.push_back({"pdf.text",
                     localized("Extract Text"),
                     "text.alignleft",
                     {K::pdf},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::pdfText)});
    table.push_back({"pdf.compress",
                     localized("Compress PDF"),
                     "arrow.down.right.and.arrow.up.left",
                     {K::pdf},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::compressPDFs)});
    table.push_back({"video.compress",
                     localized("Compress Video"),
                     "film",
                     {K::video},
                     1,
                     std::nullopt,
                     [engine](const ShelfActionInput& input) {
                         return engine->exportMedia(input, MediaExport::compressedVideo, "mov", "(compressed)");
                     }});
    table.push_back({"video.audio",
                     localized("Extract Audio"),
                     "waveform",
                     {K::video, K::audio},
                     1,
                     std::nullopt,
                     [engine](const ShelfActionInput& input) {
                         return engine->exportMedia(input, MediaExport::audioOnly, "m4a", "");
                     }});
    table.push_back({"video.gif",
                     localized("Make GIF"),
                     "photo.stack",
                     {K::video},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::makeGIF)});
    table.push_back({"link.clean",
                     localized("Remove Tracking"),
                     "link.badge.plus",
                     {K::link},
                     1,
                     std::nullopt,
                     [](const ShelfActionInput& input) {
                         ShelfEngine::Results results;
                         for (const auto& link : input.links)
                             if (auto cleaned = ShelfActionSupport::cleanedLink(link))
                                 results.push_back(ShelfActionResult::link(*cleaned));
                         if (results.empty())
                             results.push_back(ShelfActionResult::message(localized("No tracking parameters found")));
                         return results;
                     }});
    table.push_back({"text.plain",
                     localized("Copy as Plain Text"),
                     "textformat",
                     {K::text, K::link},
                     1,
                     std::nullopt,
                     [engine](const ShelfActionInput& input) {
                         std::string text;
                         for (const auto& piece : input.texts) text += (text.empty() ? "" : "\n") + piece;
                         for (const auto& link : input.links)
                             text += (text.empty() ? "" : "\n") + link.absoluteString();
                         // Never empty the clipboard for a selection without text.
                         if (input.texts.empty() && input.links.empty())
                             ShelfEngineDetail::fail("There is no text to copy");
                         engine->copyToClipboard(text);
                         return ShelfEngine::Results{ShelfActionResult::message(localized("Copied as plain text"))};
                     }});
    table.push_back(
        {"unzip", localized("Unzip"), "doc.zipper", {K::archive}, 1, std::nullopt, engineRun(&ShelfEngine::unzip)});
    table.push_back({"folder.size",
                     localized("Size Summary"),
                     "chart.pie",
                     {K::folder},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::sizeSummary)});
    table.push_back({"zip",
                     localized("Compress to ZIP"),
                     "doc.zipper",
                     {K::image, K::pdf, K::video, K::audio, K::archive, K::folder, K::text, K::other},
                     1,
                     std::nullopt,
                     [engine](const ShelfActionInput& input) {
                         ShelfEngineDetail::requireExistingFile(input);
                         const auto& progress = *input.progress;
                         auto archive = ShelfFileTools::zip(input.files, engine->shelfFolder(),
                                                            [&progress] { return progress.isCancelled(); });
                         progress.throwIfCancelled();
                         if (archive.empty()) ShelfEngineDetail::fail("Couldn't create the archive");
                         return ShelfEngine::Results{ShelfActionResult::files(std::move(archive))};
                     }});
    table.push_back({"rename",
                     localized("Copies with New Names…"),
                     "character.cursor.ibeam",
                     {K::image, K::pdf, K::video, K::audio, K::archive, K::text, K::other},
                     1,
                     std::nullopt,
                     engineRun(&ShelfEngine::renamedCopies)});
    // A text file is of kind text like a text item: the leaves tell them apart.
    for (auto& action : table) {
        if (action.id == "link.clean" || action.id == "text.plain")
            action.leaves = ShelfAction::Leaves::textAndLinkItems;
        if (action.id == "zip" || action.id == "rename") action.leaves = ShelfAction::Leaves::files;
    }
    return table;
}

std::optional<ShelfAction> ShelfActionRegistry::recipeAction(std::string_view recipeID) const {
    for (const auto& recipe : settings_.shelfRecipes.value()) {
        if (recipe.id != recipeID) continue;
        ShelfEngine* engine = &engine_;
        return ShelfAction{"recipe." + recipe.id,
                           recipe.name,
                           "wand.and.stars",
                           {K::image},
                           1,
                           localized("Recipes"),
                           [engine, steps = recipe.steps, suffix = "(" + recipe.name + ")"](
                               const ShelfActionInput& input) { return engine->recipe(input, steps, suffix); }};
    }
    return std::nullopt;
}

std::vector<std::string> ShelfActionRegistry::suggestionCandidates(ShelfFileKind kind) const {
    switch (kind) {
    case K::image: {
        std::vector<std::string> ids;
        const auto& recipes = settings_.shelfRecipes.value();
        if (!recipes.empty()) ids.push_back("recipe." + recipes.front().id);
        ids.insert(ids.end(), {"compress", "convert.png", "ocr", "removebg", "resize.1600"});
        return ids;
    }
    case K::pdf: return {"pdf.compress", "pdf.text", "pdf.merge", "pdf.split"};
    case K::video: return {"video.compress", "video.gif", "video.audio"};
    case K::audio: return {"video.audio", "zip"};
    case K::archive: return {"unzip"};
    case K::folder: return {"zip", "folder.size"};
    case K::text: return {"text.plain"};
    case K::link: return {"link.clean", "text.plain"};
    case K::other: return {"zip", "rename"};
    }
    return {};
}

ShelfFileKind ShelfActionRegistry::kind(const std::string& path, bool isDirectory) const {
    return kind(fileTypes_, path, isDirectory);
}

ShelfFileKind ShelfActionRegistry::kind(const FileTypes& types, const std::string& path, bool isDirectory) {
    ShelfActionSupport::TypeLookup lookup;
    // By the extension alone: the whole name could match a pattern such as "Makefile".
    lookup.typeForExtension = [&types](std::string_view extension) {
        return types.typeForFileName("file." + std::string(extension));
    };
    lookup.inherits = [&types](std::string_view type, std::string_view ancestor) {
        return types.inherits(type, ancestor);
    };
    return ShelfActionSupport::kind(path, isDirectory, lookup);
}

std::optional<ShelfFileKind> ShelfActionRegistry::commonKind(const std::vector<ShelfFileKind>& kinds) const {
    return ShelfActionSupport::commonKind(kinds);
}

std::vector<std::string> ShelfActionRegistry::suggestions(const std::vector<std::string>& candidates,
                                                          ShelfFileKind kind,
                                                          const std::map<std::string, std::int64_t>& usage,
                                                          std::int64_t limit) const {
    return ShelfActionSupport::suggestions(candidates, kind, usage, limit);
}

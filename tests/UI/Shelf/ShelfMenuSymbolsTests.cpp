// The symbols of the shelf's context menu: every file action of the real
// action table and every entry the menu adds around them is drawn with an
// icon of its own, not the symbol table's placeholder.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeShareTargets.h"
#include "Services/Shelf/ShelfActionRegistry.h"
#include "Services/Shelf/ShelfMenu.h"
#include "tests/Services/Shelf/ShelfEngineTestSupport.h"

#include "UI/Components/SymbolTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace ShelfTesting;
using namespace ShelfEngineTesting;

// The symbols of the entries, with where each is used; the share submenu's
// entries are other programs and show no symbol.
void collect(const std::vector<ShelfMenuEntry>& entries, const std::string& where,
             std::map<std::string, std::string>& symbols) {
    for (const auto& entry : entries) {
        if (entry.kind == ShelfMenuEntry::Kind::separator) continue;
        symbols.emplace(entry.symbol, where + " › " + entry.title);
        if (entry.title != "Share…") collect(entry.children, where + " › " + entry.title, symbols);
    }
}

TEST(ShelfMenuSymbols, EveryActionAndEntryHasAnIconOfItsOwn) {
    ShelfFixture fixture;
    FakePasteboard pasteboard;
    FakeEngineBackends fakes;
    FakeShareTargets share;
    ShelfEngine engine{fakes.with(fixture.queue, pasteboard, fixture.workspace, fixture.shelfFolder())};
    ShelfActionRegistry registry{engine, fixture.settings, fixture.fileTypes};
    const std::unique_ptr<ShelfService> service = serviceWith(fixture, registry);

    std::map<std::string, std::string> symbols;
    for (const auto& action : registry.all()) symbols.emplace(action.symbol, "action " + action.id);

    // The menus of a picture, two PDFs, a text and a batch: the entries around the actions.
    ShelfItem batch = service->textItem("batch");
    batch.kind = ShelfItem::Kind::batch;
    batch.children = std::vector<ShelfItem>{service->fileItem(writeFile(fixture.files / "a.txt", "a"))};
    const std::vector<std::vector<ShelfItem>> selections = {
        {service->fileItem(writeFile(fixture.files / "photo.png", "png"))},
        {service->fileItem(writeFile(fixture.files / "one.pdf", "pdf")),
         service->fileItem(writeFile(fixture.files / "two.pdf", "pdf"))},
        {service->textItem("Some text")},
        {batch},
    };
    const ShelfMenu::Context context{*service, pasteboard, fixture.workspace, share, {}};
    for (const auto& targets : selections) collect(ShelfMenu::make(targets, context), "menu", symbols);

    for (const auto& [symbol, where] : symbols) {
        EXPECT_FALSE(symbol.empty()) << where;
        EXPECT_TRUE(SymbolTable::contains(symbol)) << where << ": " << symbol;
        EXPECT_NE(SymbolTable::iconPath(symbol), SymbolTable::fallbackPath()) << where << ": " << symbol;
    }
    service->waitForBackgroundWork();
}

}  // namespace

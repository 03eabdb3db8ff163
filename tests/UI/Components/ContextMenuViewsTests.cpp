// Every view's menu against what may happen while it is open: its entry goes,
// the list is rebuilt around the entry, the view goes (a section switch), the
// window goes (a quit). Each view runs over its real service on Fakes, in a
// window of its own standing for the island or the settings window, and its
// menu is opened and picked from as a user does. Korvid (this process) must
// keep running without a sanitizer's report, the menu must hold the island
// open while it is up, and a picked item must do nothing for an entry that
// is gone and act on the right entry when it is still there.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeCameraActivity.h"
#include "Platform/Fake/FakeDesktopActivity.h"
#include "Platform/Fake/FakeFileChooser.h"
#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakePdfDocuments.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeShareTargets.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/SharedInstance.h"
#include "Services/Audio/MixerService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Notes/NotesService.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Quick/QuickService.h"
#include "Services/Watch/WatchEditorModel.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Audio/AudioTestSupport.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "tests/Support/TempFolder.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include "Features/Audio/MixerAppList.h"
#include "Features/Clipboard/ClipboardViews.h"
#include "Features/Notes/NotesSectionViews.h"
#include "Features/Profiles/ProfilesSettingsView.h"
#include "Features/Profiles/RuleEditor.h"
#include "Features/Quick/QuickGrid.h"
#include "Features/Settings/RecipeEditor.h"
#include "Features/Settings/ShelfSettingsView.h"
#include "Features/Shelf/ShelfContentView.h"
#include "Features/Shelf/ShelfDestinationsRow.h"
#include "Features/Shelf/ShelfTile.h"
#include "Features/Shelf/ShelfViews.h"
#include "Features/Watch/WatchEditorView.h"
#include "Features/Watch/WatchGalleryView.h"
#include "tests/UI/MenuSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using MenuSupport::Opening;

// One view with a menu over its service, in a window of its own, and the
// entry the menu is opened on.
class MenuWorld {
public:
    virtual ~MenuWorld() = default;

    // The widget the menu is opened on (the entry's row, tile, chip or the
    // button of its editor), and how.
    virtual QWidget* target() = 0;
    virtual Opening opening() const { return Opening::contextMenu; }
    // What may happen while the menu is open; each answers whether the view
    // has caught up with it.
    virtual std::function<bool()> removeEntry() = 0;
    virtual std::function<bool()> changeAround() = 0;
    // The item picked once the entry is gone, and once the list changed around it.
    virtual QString goneItem() const = 0;
    virtual QString keptItem() const = 0;
    // What the items may change, as text.
    virtual std::string state() = 0;
    // Whether keptItem acted on the entry, and on it alone.
    virtual testing::AssertionResult acted() = 0;
    // Whether the items still act once the view is gone: they do when their
    // work reaches only services, not when it needs the view's own objects.
    virtual bool actsWithoutView() const { return true; }
    // The due work of the services' virtual clock.
    virtual void turn() {}

    // The section switched: the view goes, its window stays.
    void dropView() { delete view_.data(); }
    // The program quits: the window goes.
    void dropWindow() { delete window_.data(); }

protected:
    // Shows `view` as the window's content at `size`.
    void show(QWidget* view, QSize size) {
        view_ = view;
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window_->resize(size);
        window_->show();
        for (int i = 0; i < 3; ++i) {
            turn();
            QApplication::processEvents();
        }
    }

    QPointer<QWidget> view_;

private:
    QPointer<QWidget> window_ = new QWidget;
};

// ---- the clipboard history: the full view's rows, and the peek's

class ClipboardWorld final : public MenuWorld {
public:
    explicit ClipboardWorld(bool peek) {
        fixture.service->start();
        for (const char* text : {"alpha", "beta", "gamma"}) fixture.copiedText(text);
        if (peek)
            show(new ClipboardExpandedView(*fixture.service, fixture.shelf.workspace), {420, 120});
        else
            show(new ClipboardFullView(*fixture.service, fixture.shelf.workspace), {520, 260});
    }
    ~ClipboardWorld() override { dropWindow(); }

    QWidget* target() override { return row("beta"); }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = row("beta");
        for (const ClipboardEntry& entry : fixture.entries())
            if (entry.text == "beta") {
                fixture.service->remove(ClipboardEntry(entry));
                break;
            }
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        QPointer<QWidget> old = row("beta");
        fixture.copiedText("delta");  // a copy comes: the rows are built again, the peek moves on
        return [old] { return old.isNull(); };
    }
    QString goneItem() const override { return "Copy"; }
    QString keptItem() const override { return "Pin"; }
    std::string state() override {
        std::ostringstream out;
        for (const ClipboardEntry& entry : fixture.entries())
            out << entry.text.value_or("?") << (entry.isPinned ? "(pinned) " : " ");
        out << "| " << fixture.pasteboard.writes.size() << " written";
        return out.str();
    }
    testing::AssertionResult acted() override {
        for (const ClipboardEntry& entry : fixture.entries())
            if (entry.isPinned != (entry.text == "beta")) return testing::AssertionFailure() << state();
        return testing::AssertionSuccess();
    }
    void turn() override { fixture.shelf.queue.runDue(); }

private:
    ClipboardRow* row(const std::string& text) {
        if (!view_) return nullptr;
        for (ClipboardRow* row : view_->findChildren<ClipboardRow*>())
            if (row->titleText() == QString::fromStdString(text) && !row->isHidden()) return row;
        return nullptr;
    }

    ClipboardTesting::ClipboardFixture fixture;
    ScopedShared<MainQueue> queueShared{fixture.shelf.queue};
    ScopedShared<SettingsStore> settingsShared{fixture.shelf.settings};
};

// ---- the sound section's apps

class MixerWorld final : public MenuWorld {
public:
    MixerWorld() {
        AudioHardwareState s;
        s.available = true;
        AudioDeviceState speakers;
        speakers.name = "speakers";
        speakers.description = "Speakers";
        speakers.volumes = {ChannelVolumes::kNorm, ChannelVolumes::kNorm};
        s.sinks = {speakers};
        s.defaultSink = "speakers";
        s.streams = {AudioTestSupport::program(1, "Music Player", 101), AudioTestSupport::program(2, "browser", 102)};
        hardware.setState(s);
        queue.runDue();
        mixer.start();
        mixer.setLevel("browser", 0.5);
        queue.runDue();
        show(new MixerAppList(mixer), {220, 120});
    }
    ~MixerWorld() override { dropWindow(); }

    QWidget* target() override { return list() ? list()->row("browser") : nullptr; }
    std::function<bool()> removeEntry() override { return ends(2, "browser"); }
    std::function<bool()> changeAround() override { return ends(1, "Music Player"); }
    QString goneItem() const override { return "Reset to 100%"; }
    QString keptItem() const override { return "Reset to 100%"; }
    std::string state() override {
        std::ostringstream out;
        for (const auto& [key, setting] : mixer.settings.value())
            out << key << "=" << setting.level << (setting.muted ? " muted " : " ");
        return out.str();
    }
    testing::AssertionResult acted() override {
        // Back at 100% the app needs no setting of its own.
        if (!mixer.settings.value().contains("browser")) return testing::AssertionSuccess();
        return testing::AssertionFailure() << state();
    }
    void turn() override { queue.runDue(); }

private:
    MixerAppList* list() { return static_cast<MixerAppList*>(view_.data()); }
    // The app's stream ends: its row goes.
    std::function<bool()> ends(uint32_t index, const std::string& key) {
        hardware.update([index](AudioHardwareState& s) {
            std::erase_if(s.streams, [index](const AudioStreamState& st) { return st.index == index; });
        });
        return [this, key] { return list() && !list()->row(key); };
    }

    TempFolder folder{"korvid-menu-mixer"};
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeAudioHardware hardware{queue};
    FakeUserDefaults defaults;
    MixerService mixer{{hardware, queue, defaults, folder / "journal.json", 1, {}}};
};

// ---- the notes section's tabs

class NotesWorld final : public MenuWorld {
public:
    NotesWorld() {
        service.update("Groceries");
        for (const char* text : {"Garden", "Plumber"}) {
            service.add();
            service.update(text);
        }
        queue.runDue();
        show(new NotesFullView(service), {520, 260});
    }
    ~NotesWorld() override { dropWindow(); }

    QWidget* target() override { return tab("Garden"); }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = tab("Garden");
        for (const NotesService::Note& note : service.notes().value())
            if (note.text == "Garden") {
                service.deleteNote(UUID(note.id));
                break;
            }
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        QPointer<QWidget> old = tab("Garden");
        service.add();
        return [old] { return old.isNull(); };
    }
    QString goneItem() const override { return "Delete Note"; }
    QString keptItem() const override { return "Delete Note"; }
    std::string state() override {
        std::ostringstream out;
        for (const NotesService::Note& note : service.notes().value()) out << "[" << note.text << "]";
        return out.str();
    }
    testing::AssertionResult acted() override {
        const std::string now = state();
        if (now.find("[Garden]") == std::string::npos && now.find("[Groceries]") != std::string::npos &&
            now.find("[Plumber]") != std::string::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << now;
    }
    void turn() override { queue.runDue(); }

private:
    NoteTab* tab(const QString& title) {
        if (!view_) return nullptr;
        for (NoteTab* tab : view_->findChildren<NoteTab*>())
            if (tab->title() == title) return tab;
        return nullptr;
    }

    TempFolder folder{"korvid-menu-notes"};
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeFilePanels panels;
    NotesService service{queue, folder / "notes.json", &panels};
};

// ---- the quick section's tiles

class QuickWorld final : public MenuWorld {
public:
    QuickWorld() {
        TempFolder::write(folder / "quick.json", "[]");
        service = std::make_unique<QuickService>(QuickService::Backends{queue, bookmarks, workspace, &panels,
                                                                        folder / "quick.json", folder / "home",
                                                                        folder / "apps", folder / "user-dirs.dirs"});
        for (const char* link : {"https://a.example.org", "https://b.example.org", "https://c.example.org"})
            service->addLink(link);
        show(new QuickGrid(*service, false), {520, 200});
    }
    ~QuickWorld() override { dropWindow(); }

    QWidget* target() override { return tile(kEntry); }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = tile(kEntry);
        for (const QuickItem& item : service->items().value())
            if (item.url == kEntry) {
                service->unpin(QuickItem(item));
                break;
            }
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        QPointer<QWidget> old = tile(kEntry);
        service->addLink("https://d.example.org");
        return [old] { return old.isNull(); };
    }
    QString goneItem() const override { return "Move Left"; }
    QString keptItem() const override { return "Unpin"; }
    std::string state() override {
        std::ostringstream out;
        for (const QuickItem& item : service->items().value()) out << item.url.value_or("?") << " ";
        return out.str();
    }
    testing::AssertionResult acted() override {
        const std::string now = state();
        if (now.find(kEntry) == std::string::npos && now.find("https://a.example.org") != std::string::npos &&
            now.find("https://c.example.org") != std::string::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << now;
    }
    void turn() override { queue.runDue(); }

private:
    static constexpr const char* kEntry = "https://b.example.org";
    QuickTile* tile(const std::string& url) {
        if (!view_) return nullptr;
        for (QuickTile* tile : static_cast<QuickGrid*>(view_.data())->tiles())
            if (tile->item().url == url) return tile;
        return nullptr;
    }

    TempFolder folder{"korvid-menu-quick"};
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeBookmarks bookmarks;
    FakeWorkspace workspace;
    FakeFilePanels panels;
    std::unique_ptr<QuickService> service;
};

// ---- the watch editor's template gallery

WatchTemplate userTemplate(std::uint8_t number, const std::string& name) {
    return WatchTemplate::builtIns()[0].duplicate("5A0E1F4C-0000-4000-8000-00000000000" + std::to_string(number), name);
}

class WatchWorld final : public MenuWorld {
public:
    WatchWorld() {
        bench.service->saveTemplate(userTemplate(1, "Nightly"));
        bench.service->saveTemplate(userTemplate(2, "Weekly"));
        auto model = std::make_unique<WatchEditorModel>(WatchEditorModel::Backends{*bench.service, bench.queue, [] {}},
                                                        std::nullopt, std::nullopt);
        show(new WatchEditorView(std::move(model), bench.workspace), {880, 700});
    }
    ~WatchWorld() override { dropWindow(); }

    QWidget* target() override { return card("Nightly"); }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = card("Nightly");
        bench.service->removeTemplate(userTemplate(1, "Nightly").id);
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        QPointer<QWidget> old = card("Nightly");
        bench.service->saveTemplate(userTemplate(3, "Monthly"));
        return [old] { return old.isNull(); };
    }
    QString goneItem() const override { return "Duplicate"; }
    QString keptItem() const override { return "Delete"; }
    std::string state() override {
        std::ostringstream out;
        for (const WatchTemplate& t : bench.service->templates().value()) out << "[" << t.name << "]";
        return out.str();
    }
    testing::AssertionResult acted() override {
        if (state() == "[Weekly][Monthly]") return testing::AssertionSuccess();
        return testing::AssertionFailure() << state();
    }
    // The items reach the editor's model, which goes with the editor.
    bool actsWithoutView() const override { return false; }
    void turn() override { bench.queue.runDue(); }

private:
    WatchTemplateCard* card(const QString& title) {
        if (!view_) return nullptr;
        for (WatchTemplateCard* card : static_cast<WatchEditorView*>(view_.data())->gallery()->cards())
            if (card->text() == title) return card;
        return nullptr;
    }

    WatchTestBench bench;
    ScopedShared<MainQueue> queueShared{bench.queue};
    ScopedShared<SettingsStore> settingsShared{bench.settings};
};

// ---- the shelf's tiles, with the menu the application gives them

class ShelfTilesWorld final : public MenuWorld {
public:
    ShelfTilesWorld() {
        ShelfViews::registerViews(registry, fixture.service(), fixture.settings,
                                  {pasteboard, pdfs, fixture.workspace, share});
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) items.push_back(file(name));
        fixture.service().add(items);
        show(
            new ShelfContentView(fixture.service(), fixture.settings, fixture.workspace, ShelfContentView::Style::grid),
            {620, 300});
    }
    ~ShelfTilesWorld() override {
        dropWindow();
        ShelfTile::menuFactory() = nullptr;
        fixture.service().waitForBackgroundWork();
    }

    QWidget* target() override { return tileShowing(entry().id); }
    std::function<bool()> removeEntry() override {
        fixture.service().remove({entry().id});
        return [this] { return !tileShowing(entry().id); };
    }
    std::function<bool()> changeAround() override {
        const ShelfItem added = file("d.txt");
        fixture.service().add({added});
        return [this, id = added.id] { return tileShowing(id) != nullptr; };
    }
    QString goneItem() const override { return "Copy"; }
    QString keptItem() const override { return "Copy"; }
    std::string state() override {
        std::ostringstream out;
        for (const ShelfItem& item : fixture.service().items().value()) out << item.title << " ";
        out << "| " << pasteboard.writes.size() << " written";
        return out.str();
    }
    testing::AssertionResult acted() override {
        if (pasteboard.writes.size() != 1) return testing::AssertionFailure() << state();
        std::vector<std::string> copied;
        for (const URL& url : pasteboard.writes.back().urls)
            if (const auto path = url.filePath()) copied.push_back(fs::path(*path).filename().string());
        if (copied == std::vector<std::string>{"b.txt"}) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "copied " << copied.size() << " files, not b.txt alone";
    }
    void turn() override { fixture.queue.runDue(); }

private:
    ShelfItem file(const std::string& name) {
        return fixture.service().fileItem(ShelfTesting::writeFile(fixture.files / name));
    }
    const ShelfItem& entry() const { return items[1]; }
    ShelfTile* tileShowing(const UUID& id) {
        if (!view_) return nullptr;
        for (ShelfTile* tile : static_cast<ShelfContentView*>(view_.data())->tileArea()->shownTiles())
            if (tile->item().id == id) return tile;
        return nullptr;
    }

    ShelfTesting::ShelfFixture fixture;
    ScopedShared<MainQueue> queueShared{fixture.queue};
    ScopedShared<SettingsStore> settingsShared{fixture.settings};
    FeatureRegistry registry{FeatureRegistry::makeModules()};
    FakePasteboard pasteboard;
    FakePdfDocuments pdfs;
    FakeShareTargets share;
    std::vector<ShelfItem> items;
};

// ---- the shelf's pinned folders

class DestinationsWorld final : public MenuWorld {
public:
    DestinationsWorld() {
        for (const fs::path& folder : {a, b, c}) fs::create_directories(folder);
        fixture.folderPicker.answer = std::vector<fs::path>{a, b};
        fixture.service().addDestination();
        show(new ShelfDestinationsRow(fixture.service(), fixture.settings, fixture.workspace), {400, 30});
    }
    ~DestinationsWorld() override { dropWindow(); }

    QWidget* target() override { return chip("B"); }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = chip("B");
        fixture.service().removeDestination(b);
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        QPointer<QWidget> old = chip("B");
        fixture.folderPicker.answer = std::vector<fs::path>{c};
        fixture.service().addDestination();
        return [old] { return old.isNull(); };
    }
    QString goneItem() const override { return "Open"; }
    QString keptItem() const override { return "Open"; }
    std::string state() override {
        std::ostringstream out;
        for (const fs::path& folder : fixture.service().destinations()) out << folder.filename().string() << " ";
        out << "| opened";
        for (const fs::path& opened : fixture.workspace.openedFiles) out << " " << opened.filename().string();
        return out.str();
    }
    testing::AssertionResult acted() override {
        if (fixture.workspace.openedFiles == std::vector<fs::path>{b}) return testing::AssertionSuccess();
        return testing::AssertionFailure() << state();
    }
    void turn() override { fixture.queue.runDue(); }

private:
    DestinationChip* chip(const QString& label) {
        if (!view_) return nullptr;
        for (DestinationChip* chip : static_cast<ShelfDestinationsRow*>(view_.data())->chips())
            if (chip->label() == label) return chip;
        return nullptr;
    }

    ShelfTesting::ShelfFixture fixture;
    ScopedShared<MainQueue> queueShared{fixture.queue};
    ScopedShared<SettingsStore> settingsShared{fixture.settings};
    fs::path a = fixture.files / "A", b = fixture.files / "B", c = fixture.files / "C";
};

// ---- the settings window: a profile rule's "Add Condition"

class RuleWorld final : public MenuWorld {
public:
    RuleWorld() {
        context = std::make_unique<ContextService>(
            ContextService::Sources{queue, settings, desktop, workspace, audio, cameras, screens, battery.publisher(),
                                    events.publisher(), mediaKind.publisher(), playing.publisher()});
        service = std::make_unique<ProfileService>(ProfileService::Backends{
            queue, settings, activities, *context, folder / "profiles.json", &files, [] { return Calendar::utc(); }});
        service->start();
        queue.runDue();
        auto* page = new ProfilesSettingsView(
            {settings, *service, registry, queue, [] { return std::optional<std::string>("code"); }, workspace});
        page->setExpandedRule(kRule);
        show(page, {640, 900});
    }
    ~RuleWorld() override {
        dropWindow();
        service.reset();
        context.reset();
    }

    QWidget* target() override {
        RuleEditor* open = editor();
        return open ? open->findChild<QPushButton*>(QStringLiteral("addCondition")) : nullptr;
    }
    Opening opening() const override { return Opening::buttonClick; }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = editor();
        service->deleteRule(kRule);
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        for (ProfileRule rule : service->rules().value())
            if (rule.id != kRule) {
                rule.name = "Renamed elsewhere";
                service->update(rule);
                break;
            }
        return [] { return true; };
    }
    QString goneItem() const override { return "Microphone in use"; }
    QString keptItem() const override { return "Microphone in use"; }
    std::string state() override {
        std::ostringstream out;
        for (const ProfileRule& rule : service->rules().value()) out << rule.id << ":" << rule.conditions.size() << " ";
        return out.str();
    }
    testing::AssertionResult acted() override {
        for (const ProfileRule& rule : service->rules().value())
            if (rule.id == kRule && !rule.conditions.empty() &&
                rule.conditions.back() == ProfileCondition{ProfileCondition::MicInUse{}})
                return testing::AssertionSuccess();
        return testing::AssertionFailure() << state();
    }
    // The button is the menu's guard: it goes with the page.
    bool actsWithoutView() const override { return false; }
    void turn() override { queue.runDue(); }

private:
    static constexpr const char* kRule = "builtin.coding";
    RuleEditor* editor() {
        if (!view_) return nullptr;
        for (QWidget* widget : view_->findChildren<QWidget*>())  // RuleEditor has no meta-object of its own
            if (auto* editor = dynamic_cast<RuleEditor*>(widget); editor && editor->rule().id == kRule) return editor;
        return nullptr;
    }

    TempFolder folder{"korvid-menu-profiles"};
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder.path()};
    ScopedShared<SettingsStore> settingsShared{settings};
    FakeDesktopActivity desktop;
    FakeWorkspace workspace;
    FakeAudioHardware audio{queue};
    FakeCameraActivity cameras;
    FakeScreens screens{{FakeScreens::screen("eDP-1", 1, Rect(0, 0, 1920, 1080))}};
    FakeFileChooser files;
    Published<std::optional<BatteryReading>> battery;
    Published<std::vector<AgendaEvent>> events;
    Published<MediaKind> mediaKind{MediaKind::unknown};
    Published<bool> playing{false};
    LiveActivityCenter activities{queue};
    FeatureRegistry registry{FeatureRegistry::makeModules()};
    std::unique_ptr<ContextService> context;
    std::unique_ptr<ProfileService> service;
};

// ---- the settings window: a shelf recipe's "Add Step"

class RecipeWorld final : public MenuWorld {
public:
    RecipeWorld() {
        ShelfSettingsView::Shelf shelf;
        shelf.destinations = [] { return std::vector<ShelfSettingsView::Pinned>{}; };
        shelf.addDestination = [] {};
        shelf.removeDestination = [](const fs::path&) {};
        shelf.showShelfFiles = [] {};
        shelf.newRecipeID = [] { return std::string("ID-1"); };
        auto* page = new ShelfSettingsView(bench.settings, shelf);
        show(page, {560, 1400});
        page->recipeEditors().front()->setExpanded(true);
        QApplication::processEvents();
    }
    ~RecipeWorld() override { dropWindow(); }

    QWidget* target() override {
        RecipeEditor* first = editor();
        return first ? first->addStepButton() : nullptr;
    }
    Opening opening() const override { return Opening::buttonClick; }
    std::function<bool()> removeEntry() override {
        QPointer<QWidget> old = editor();
        bench.settings.shelfRecipes.set({ShelfRecipe::defaults()[1]});
        return [old] { return old.isNull(); };
    }
    std::function<bool()> changeAround() override {
        std::vector<ShelfRecipe> recipes = bench.settings.shelfRecipes.value();
        recipes[1].name = "Renamed elsewhere";
        bench.settings.shelfRecipes.set(recipes);
        return [] { return true; };
    }
    QString goneItem() const override { return "Resize"; }
    QString keptItem() const override { return "Resize"; }
    std::string state() override {
        std::ostringstream out;
        for (const ShelfRecipe& recipe : bench.settings.shelfRecipes.value())
            out << recipe.id << ":" << recipe.steps.size() << " ";
        return out.str();
    }
    testing::AssertionResult acted() override {
        const ShelfRecipe& first = ShelfRecipe::defaults()[0];
        for (const ShelfRecipe& recipe : bench.settings.shelfRecipes.value())
            if (recipe.id == first.id && recipe.steps.size() == first.steps.size() + 1 &&
                std::holds_alternative<ShelfRecipeStep::Resize>(recipe.steps.back().value))
                return testing::AssertionSuccess();
        return testing::AssertionFailure() << state();
    }
    bool actsWithoutView() const override { return false; }

private:
    RecipeEditor* editor() {
        if (!view_) return nullptr;
        for (RecipeEditor* editor : static_cast<ShelfSettingsView*>(view_.data())->recipeEditors())
            if (editor->recipeID() == ShelfRecipe::defaults()[0].id) return editor;
        return nullptr;
    }

    SettingsTestBench bench;
};

// ---- the table

struct MenuCase {
    const char* name;
    std::function<std::unique_ptr<MenuWorld>()> make;
};

std::ostream& operator<<(std::ostream& out, const MenuCase& c) { return out << c.name; }

class MenuWhileItsViewChanges : public ::testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override { world = GetParam().make(); }
    void TearDown() override {
        MenuSupport::afterMenu(turn());
        world.reset();
        EXPECT_EQ(holds(), before) << "a menu still holds the island open";
    }

    static std::int64_t holds() { return IslandInteraction::shared().count(CloseBlocker::menu); }
    std::function<void()> turn() {
        return [this] {
            if (world) world->turn();
        };
    }

    // Opens the menu on the world's entry; while it is open, makes `change`,
    // waits for the view to catch up, notes the state and picks `item` (none:
    // the menu is left alone); then lets the menu's end and the pick's work run.
    void run(const std::function<std::function<bool()>()>& change, const QString& item) {
        QWidget* target = world->target();
        ASSERT_TRUE(target) << "the entry is not shown";
        std::function<bool()> caughtUp;
        const bool ran = MenuSupport::whileOpen(*target,
                                                {[&](QPointer<QMenu>&) {
                                                     heldWhileOpen = holds();
                                                     caughtUp = change();
                                                     return true;
                                                 },
                                                 [&](QPointer<QMenu>&) { return caughtUp(); },
                                                 [&](QPointer<QMenu>& menu) {
                                                     beforePick = world->state();
                                                     menuLived = !menu.isNull();
                                                     if (menu && !item.isEmpty()) {
                                                         EXPECT_TRUE(MenuSupport::pick(*menu, item))
                                                             << item.toStdString();
                                                     }
                                                     return true;
                                                 }},
                                                turn(), world->opening());
        ASSERT_TRUE(ran) << "the menu did not open, or the view did not catch up";
        EXPECT_TRUE(MenuSupport::afterMenu(turn())) << "the menu is still open";
        EXPECT_EQ(heldWhileOpen, before + 1) << "the menu holds the island open while it is up";
        EXPECT_EQ(holds(), before) << "and lets it go once closed";
    }

    const std::int64_t before = holds();
    std::unique_ptr<MenuWorld> world;
    std::int64_t heldWhileOpen = -1;
    std::string beforePick;
    bool menuLived = false;
};

TEST_P(MenuWhileItsViewChanges, AnItemPickedForAnEntryThatWentDoesNothing) {
    run([this] { return world->removeEntry(); }, world->goneItem());
    EXPECT_TRUE(menuLived) << "the menu stays open while its entry goes";
    EXPECT_EQ(world->state(), beforePick);
}

TEST_P(MenuWhileItsViewChanges, AnItemPickedAfterTheListChangedActsOnItsOwnEntry) {
    run([this] { return world->changeAround(); }, world->keptItem());
    EXPECT_TRUE(menuLived);
    EXPECT_TRUE(world->acted());
}

TEST_P(MenuWhileItsViewChanges, TheViewGoingLeavesTheMenuSound) {
    run(
        [this] {
            world->dropView();
            return [] { return true; };
        },
        world->keptItem());
    EXPECT_TRUE(menuLived) << "the menu belongs to the window, not to the view";
    if (world->actsWithoutView()) {
        EXPECT_TRUE(world->acted());
    } else {
        EXPECT_EQ(world->state(), beforePick) << "picked after what it works with went";
    }
}

TEST_P(MenuWhileItsViewChanges, TheWindowGoingTakesTheMenuAlong) {
    const std::string unchanged = world->state();
    run(
        [this] {
            world->dropWindow();
            return [] { return MenuSupport::shownMenu() == nullptr; };
        },
        QString());
    EXPECT_FALSE(menuLived);
    EXPECT_EQ(world->state(), unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Views, MenuWhileItsViewChanges,
    ::testing::Values(MenuCase{"ClipboardHistory", [] { return std::make_unique<ClipboardWorld>(false); }},
                      MenuCase{"ClipboardPeek", [] { return std::make_unique<ClipboardWorld>(true); }},
                      MenuCase{"MixerApps", [] { return std::make_unique<MixerWorld>(); }},
                      MenuCase{"NoteTabs", [] { return std::make_unique<NotesWorld>(); }},
                      MenuCase{"QuickTiles", [] { return std::make_unique<QuickWorld>(); }},
                      MenuCase{"WatchTemplates", [] { return std::make_unique<WatchWorld>(); }},
                      MenuCase{"ShelfTiles", [] { return std::make_unique<ShelfTilesWorld>(); }},
                      MenuCase{"ShelfDestinations", [] { return std::make_unique<DestinationsWorld>(); }},
                      MenuCase{"ProfileRuleConditions", [] { return std::make_unique<RuleWorld>(); }},
                      MenuCase{"ShelfRecipeSteps", [] { return std::make_unique<RecipeWorld>(); }}),
    [](const ::testing::TestParamInfo<MenuCase>& shown) { return std::string(shown.param.name); });

}  // namespace

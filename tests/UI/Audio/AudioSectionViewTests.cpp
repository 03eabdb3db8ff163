#include "Features/Audio/AudioControls.h"
#include "Features/Audio/AudioSectionViews.h"
#include "Features/Audio/DeviceList.h"
#include "Features/Audio/MixerAppList.h"
#include "Features/Audio/VolumeRow.h"

#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Audio/AudioService.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "Services/Audio/MixerService.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

using ChannelVolumes::kNorm;

AudioDeviceState sink(uint32_t index, std::string name, std::string description) {
    AudioDeviceState d;
    d.index = index;
    d.name = std::move(name);
    d.description = std::move(description);
    d.properties = {{"device.bus", "pci"}};
    d.volumes = {kNorm, kNorm};
    return d;
}

AudioStreamState program(uint32_t index, const std::string& binary, bool corked = false) {
    AudioStreamState s;
    s.index = index;
    s.properties = {{"application.process.binary", binary},
                    {"application.process.id", std::to_string(100 + index)},
                    {"application.name", binary}};
    s.volumes = {kNorm, kNorm};
    s.corked = corked;
    return s;
}

class AudioViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioHardwareState s;
        s.available = true;
        s.sinks = {sink(0, "speakers", "Built-in Speakers"), sink(1, "hdmi", "Living Room TV")};
        s.sinks[1].activePort = "hdmi-output-0";
        AudioDeviceState mic = sink(0, "mic", "Built-in Microphone");
        s.sources = {mic};
        s.defaultSink = "speakers";
        s.defaultSource = "mic";
        s.streams = {program(1, "Music Player"), program(2, "browser", true)};
        hardware.setState(s);
        queue.runDue();
        audio.start();
        mixer.start();
        settle();
    }
    void TearDown() override { std::filesystem::remove(journal); }

    void settle() {
        queue.runDue();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void setVolume(double level, bool muted = false) {
        hardware.update([level, muted](AudioHardwareState& s) {
            s.sinks[0].volumes = {ChannelVolumes::fromLevel(level), ChannelVolumes::fromLevel(level)};
            s.sinks[0].muted = muted;
        });
        settle();
    }
    template <typename T>
    static T* child(QWidget* parent, const QString& name) {
        return parent->findChild<T*>(name);
    }
    // The brightest pixel of `area` of the widget drawn over black (0…255).
    static int brightest(QWidget& widget, const QRect& area) {
        const QImage image = RenderSupport::render(widget, Qt::black);
        int best = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    }
    static void render(QWidget& view, const QSize& size, const std::string& name) {
        view.resize(size);
        view.setAutoFillBackground(true);
        QPalette p = view.palette();
        p.setColor(QPalette::Window, Qt::black);
        view.setPalette(p);
        view.show();
        QApplication::processEvents();
        const char* folder = std::getenv("KORVID_PNG_DIR");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        view.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }

    std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("korvid-views-" + std::to_string(::getpid()) + ".json");
    VirtualMainQueue queue;
    FakeAudioHardware hardware{queue};
    FakeUserDefaults defaults;
    AudioService audio{hardware, "en_US"};
    MixerService mixer{{hardware, queue, defaults, journal, 1, {}}};
};

// The number is the sound server's percentage, rounded as pactl rounds it.
TEST_F(AudioViewsTest, VolumeRowShowsTheServersPercentAndZeroWhileMuted) {
    VolumeRow row(audio);
    const std::pair<double, QString> cases[] = {{0.999, "100"}, {0.125, "13"}, {0.29, "29"}, {0.4, "40"}};
    for (const auto& [level, text] : cases) {
        setVolume(level);
        EXPECT_EQ(row.number()->text(), text) << level;
    }
    setVolume(0.6, true);
    EXPECT_EQ(row.number()->text(), "0");
    EXPECT_EQ(row.slider()->value(), 0);
    EXPECT_EQ(row.muteButton()->symbol(), "speaker.slash.fill");
    EXPECT_EQ(row.muteButton()->toolTip(), "Unmute");
    setVolume(0.6, false);
    EXPECT_EQ(row.slider()->value(), 600);
    EXPECT_EQ(row.muteButton()->symbol(), "speaker.wave.2.fill");

    // Without a default output the slider is off and the mute button stays on.
    hardware.update([](AudioHardwareState& s) { s.defaultSink.clear(); });
    settle();
    EXPECT_FALSE(row.slider()->isEnabled());
    EXPECT_TRUE(row.muteButton()->isEnabled());
    render(row, QSize(300, 24), "volume-row-disabled");
    row.muteButton()->click();
    EXPECT_TRUE(audio.muted.value());
}

TEST_F(AudioViewsTest, VolumeRowSliderIsNotMovedByEchoesWhileDragged) {
    VolumeRow row(audio);
    setVolume(0.5);
    row.slider()->setSliderDown(true);
    row.slider()->setValue(800);
    settle();
    EXPECT_NEAR(audio.volume.value(), 0.8, 0.01);
    // The server reports a value from before the drag: the handle stays where the pointer is.
    setVolume(0.5);
    EXPECT_EQ(row.slider()->value(), 800);
    row.slider()->setSliderDown(false);
    settle();
    EXPECT_EQ(row.slider()->value(), 500);
}

TEST_F(AudioViewsTest, AppListRowsNumbersAndMarkers) {
    MixerAppList list(mixer);
    mixer.setVolume("Music Player", 0.125);
    settle();
    MixerAppRow* row = list.row("Music Player");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number()->text(), "13");  // halves round up, as the sound server's do
    EXPECT_EQ(row->muteButton()->symbol(), "speaker.wave.1.fill");
    EXPECT_TRUE(row->iconImage()->isHidden());  // no icon of its own: the waveform
    EXPECT_FALSE(row->iconSymbol()->isHidden());

    mixer.toggleMute("Music Player");
    settle();
    EXPECT_EQ(list.row("Music Player"), row);  // updated in place
    EXPECT_EQ(row->number()->text(), "0");
    EXPECT_EQ(row->slider()->value(), 0);
    EXPECT_EQ(row->muteButton()->symbol(), "speaker.slash.fill");
    EXPECT_EQ(row->muteButton()->toolTip(), "Unmute");

    // A refused change shows the service's text verbatim; no permission button for a failure.
    hardware.refuse("streamVolume:2", 3);
    mixer.setLevel("browser", 0.5);
    settle();
    MixerAppRow* browser = list.row("browser");
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->marker()->isHidden());
    EXPECT_EQ(browser->marker()->toolTip(), "set stream volume failed (-3)");
    EXPECT_TRUE(list.findChild<QPushButton*>("permission")->isHidden());
    EXPECT_TRUE(row->marker()->isHidden());
    render(list, QSize(220, 120), "mixer-app-list");

    // A tap that hears nothing while its app plays: one marker and one button below the list.
    hardware.clearRefusals();
    mixer.setLevel("browser", 1.0);
    settle();
    queue.advance(3.0);
    settle();
    EXPECT_FALSE(row->marker()->isHidden());
    EXPECT_EQ(row->marker()->toolTip(), "No audio arrives: allow System Audio Recording for Korvid");
    EXPECT_EQ(list.findChildren<QPushButton*>("permission").size(), 1);
    EXPECT_FALSE(list.findChild<QPushButton*>("permission")->isHidden());
    render(list, QSize(220, 120), "mixer-silent");
}

// An app's row reads what the sound server (and so pactl and the desktop's
// sound settings) reads for its streams, and its slider sets that: one scale
// for the row's number, its slider and the server.
TEST_F(AudioViewsTest, AnAppsRowReadsAndSetsTheSoundServersPercent) {
    MixerAppList list(mixer);
    MixerAppRow* row = list.row("Music Player");
    ASSERT_TRUE(row);
    const auto serverPercent = [&] {
        const double share = double(ChannelVolumes::max(hardware.state().stream(1)->volumes)) / kNorm;
        return AudioSupport::levelNumber(share, false);
    };
    for (int percent : {1, 24, 47, 61, 99}) {
        row->slider()->setValue(percent * 10);
        settle();
        EXPECT_EQ(serverPercent(), percent) << "the slider at " << percent << " %";
        EXPECT_EQ(row->number()->text(), QString::number(percent));
    }
    // A level stored by an earlier run gives the server the volume it gave it,
    // and reads as the server's percentage.
    mixer.setLevel("Music Player", 0.48);
    settle();
    EXPECT_EQ(serverPercent(), 61);
    EXPECT_EQ(row->number()->text(), "61");
    EXPECT_EQ(row->slider()->value(), 613);
}

TEST_F(AudioViewsTest, AppListKeepsADraggedSliderThroughChanges) {
    MixerAppList list(mixer);
    QPointer<QSlider> slider = list.row("Music Player")->slider();
    slider->setSliderDown(true);
    slider->setValue(420);
    settle();
    EXPECT_NEAR(mixer.settings.value().at("Music Player").volume(), 0.42, 1e-4);
    EXPECT_EQ(list.row("Music Player")->number()->text(), "42");

    // Another app starts and the first one's setting changes elsewhere while the drag goes on.
    hardware.update([](AudioHardwareState& s) { s.streams.push_back(program(3, "Another Player")); });
    mixer.setVolume("Music Player", 0.9);
    settle();
    ASSERT_TRUE(list.row("Another Player"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(list.row("Music Player")->slider(), slider.data());
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_EQ(slider->value(), 420);
    EXPECT_EQ(list.row("Music Player")->number()->text(), "90");

    // The app stopping ends its row, drag or not.
    hardware.update([](AudioHardwareState& s) { s.streams.erase(s.streams.begin()); });
    settle();
    EXPECT_FALSE(list.row("Music Player"));
}

TEST_F(AudioViewsTest, AppListHints) {
    MixerAppList list(mixer);
    hardware.update([](AudioHardwareState& s) { s.streams.clear(); });
    settle();
    auto* hint = list.findChild<QLabel*>("hint");
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), "Apps playing sound appear here.");
    EXPECT_TRUE(list.findChild<QPushButton*>("permission")->isHidden());

    hardware.setState(AudioHardwareState{});
    settle();
    EXPECT_EQ(hint->text(), "Per-app volume needs a PulseAudio or PipeWire sound server.");
    int shown = 0;
    for (QWidget* widget : list.findChildren<QWidget*>())
        shown += widget->isVisibleTo(&list) && !widget->inherits("QScrollArea");
    EXPECT_EQ(shown, 2);  // the heading and the hint only
    render(list, QSize(220, 60), "mixer-unavailable");
}

TEST_F(AudioViewsTest, PeekAndFullViews) {
    setVolume(0.29);
    AudioPeekView peek(audio);
    settle();
    EXPECT_EQ(peek.deviceName()->text(), "Built-in Speakers");
    EXPECT_EQ(peek.deviceSymbol()->name(), "laptopcomputer");
    EXPECT_EQ(peek.volumeRow()->number()->text(), "29");
    render(peek, QSize(300, 80), "audio-peek");

    AudioFullView full(audio, mixer);
    settle();
    render(full, QSize(560, 180), "audio-full-before");
    // Choosing a device asks the service; the check mark moves once the server reports it.
    const uint32_t speakers = audio.outputs.value()[0].id;
    const uint32_t tv = audio.outputs.value()[1].id;
    ASSERT_TRUE(full.outputs()->row(tv));
    EXPECT_FALSE(full.outputs()->row(tv)->isSelected());
    EXPECT_EQ(full.outputs()->row(tv)->symbol(), "tv");
    full.outputs()->row(tv)->click();
    settle();
    EXPECT_EQ(audio.defaultOutput.value(), tv);
    ASSERT_TRUE(full.outputs()->row(tv));
    EXPECT_TRUE(full.outputs()->row(tv)->isSelected());
    EXPECT_FALSE(full.outputs()->row(speakers)->isSelected());
    EXPECT_EQ(full.inputs()->row(audio.inputs.value()[0].id)->symbol(), "mic");
    render(full, QSize(560, 180), "audio-full");

    // Both rows draw their names: the selected one in white, the other one dimmer but plainly visible.
    for (const uint32_t id : {speakers, tv}) {
        DeviceRow* row = full.outputs()->row(id);
        ASSERT_GT(row->width(), 60);
        const QRect text(30, 0, row->width() - 60, row->height());
        EXPECT_GT(brightest(*row, text), row->isSelected() ? 200 : 120) << row->name().toStdString();
    }

    // No default output: the peek view shows the volume row only.
    hardware.update([](AudioHardwareState& s) { s.defaultSink.clear(); });
    settle();
    EXPECT_FALSE(peek.deviceLine()->isVisible());
}

TEST(AudioSymbols, everySymbolTheSectionDrawsHasAnIconOfItsOwn) {
    using T = AudioDeviceInfo::Transport;
    std::set<std::string> used = {"checkmark", "waveform", "exclamationmark.triangle.fill", "speaker.wave.1.fill",
                                  "speaker.slash.fill"};
    for (const T transport : {T::builtIn, T::bluetooth, T::usb, T::airPlay, T::hdmi, T::virtual_, T::other})
        for (const bool input : {false, true})
            used.insert(AudioSupport::symbol({1, "Device", transport, true, true}, input));
    for (const char* name : {"AirPods", "AirPods Pro", "AirPods Max"})
        used.insert(AudioSupport::symbol({1, name, T::bluetooth, true, false}, false));
    for (const double volume : {0.0, 0.2, 0.5, 0.9}) used.insert(AudioSupport::volumeSymbol(volume, false));
    for (const std::string& name : used) {
        EXPECT_TRUE(SymbolTable::contains(name)) << name;
        EXPECT_NE(SymbolTable::iconPath(name), SymbolTable::fallbackPath()) << name;
    }
}

// The section as the island shows it, at every size, with several outputs,
// inputs and applications playing.
TEST_F(AudioViewsTest, GalleryFitsEveryIslandSize) {
    hardware.update([](AudioHardwareState& s) {
        s.sinks.push_back(sink(2, "usb", "USB Audio Device Headset with a Long Product Name"));
        s.sinks.push_back(sink(3, "bt", "WH-1000XM4 Wireless Noise Cancelling Headphones"));
        s.sources.push_back(sink(1, "usb-mic", "USB Audio Device Headset Microphone"));
        s.sources.push_back(sink(2, "webcam", "HD Pro Webcam C920 Analog Stereo"));
        s.streams.push_back(program(3, "firefox"));
        s.streams.push_back(program(4, "spotify"));
        s.streams.push_back(program(5, "discord"));
        s.streams.push_back(program(6, "a-program-with-a-rather-long-binary-name"));
    });
    settle();
    // The section's views as its factory makes them, over this test's services
    // (the application's are made on first use over the shared hardware).
    FeatureRegistry registry(FeatureRegistry::makeModules());
    registry.setViewFactory("audio", [this](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
        if (kind == FeatureViewKind::expanded) return std::make_unique<WidgetView>(new AudioPeekView(audio));
        return std::make_unique<WidgetView>(new AudioFullView(audio, mixer));
    });
    const std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("korvid-audio-gallery-" + std::to_string(::getpid()));
    SettingsStore settings(defaults, support);
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] { settle(); }});
    gallery.expectFits("audio", "audio-devices-and-apps");

    // No devices at all: each column says so, whole, at every size.
    hardware.update([](AudioHardwareState& s) {
        s.sinks.clear();
        s.sources.clear();
        s.defaultSink.clear();
        s.defaultSource.clear();
    });
    settle();
    gallery.expectFits("audio", "audio-no-devices");
    gallery.forEachSize("audio", IslandPresentation::full, [&](QWidget& body, const QString& where) {
        std::set<QString> drawn;
        for (const ViewFit::PaintedText& t : ViewFit::paintedTexts(gallery.window()))
            if (ViewFit::inWindow(body, gallery.window()).contains(t.ink.toAlignedRect())) drawn.insert(t.text);
        for (const char* expected : {"No output devices", "No input devices"})
            EXPECT_TRUE(drawn.count(QString::fromUtf8(expected))) << where.toStdString() << ": " << expected;
    });
    std::filesystem::remove_all(support);
}

}  // namespace

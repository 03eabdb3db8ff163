#include "Features/Audio/AudioSectionViews.h"
#include "Features/Audio/DeviceList.h"
#include "Features/Audio/MixerAppList.h"
#include "Features/Audio/VolumeRow.h"

#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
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
    s.properties = {{"application.process.binary", binary}, {"application.process.id", std::to_string(100 + index)},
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

TEST_F(AudioViewsTest, VolumeRowShowsTruncatedLevelsAndZeroWhileMuted) {
    VolumeRow row(audio);
    const std::pair<double, QString> cases[] = {{0.999, "99"}, {0.125, "12"}, {0.29, "29"}, {0.4, "40"}};
    for (const auto& [level, text] : cases) {
        setVolume(level);
        EXPECT_EQ(row.number()->text(), text) << level;
    }
    setVolume(0.6, true);
    EXPECT_EQ(row.number()->text(), "0");
    EXPECT_EQ(row.slider()->value(), 0);
    EXPECT_EQ(row.muteButton()->property("symbol").toString(), "speaker.slash.fill");
    EXPECT_EQ(row.muteButton()->toolTip(), "Unmute");
    setVolume(0.6, false);
    EXPECT_EQ(row.slider()->value(), 600);

    // Without a default output the slider is off and the mute button stays on.
    hardware.update([](AudioHardwareState& s) { s.defaultSink.clear(); });
    settle();
    EXPECT_FALSE(row.slider()->isEnabled());
    EXPECT_TRUE(row.muteButton()->isEnabled());
    row.muteButton()->click();
    EXPECT_TRUE(audio.muted.value());
}

TEST_F(AudioViewsTest, AppListRowsNumbersAndMarkers) {
    MixerAppList list(mixer);
    mixer.setLevel("Music Player", 0.125);
    settle();
    QWidget* row = child<QWidget>(&list, "row:Music Player");
    ASSERT_TRUE(row);
    EXPECT_EQ(child<QLabel>(row, "number")->text(), "13");  // halves round up here

    mixer.toggleMute("Music Player");
    settle();
    row = child<QWidget>(&list, "row:Music Player");
    EXPECT_EQ(child<QLabel>(row, "number")->text(), "0");
    EXPECT_EQ(child<QSlider>(row, "slider")->value(), 0);
    EXPECT_EQ(child<QToolButton>(row, "mute")->property("symbol").toString(), "speaker.slash.fill");

    // A refused change shows the service's text verbatim; no permission button for a failure.
    hardware.refuse("streamVolume:2", 3);
    mixer.setLevel("browser", 0.5);
    settle();
    row = child<QWidget>(&list, "row:browser");
    ASSERT_TRUE(row);
    ASSERT_TRUE(child<QLabel>(row, "marker"));
    EXPECT_EQ(child<QLabel>(row, "marker")->toolTip(), "set stream volume failed (-3)");
    EXPECT_FALSE(child<QPushButton>(&list, "permission"));
    render(list, QSize(220, 120), "mixer-app-list");

    // A tap that hears nothing while its app plays: one marker and one button below the list.
    hardware.clearRefusals();
    mixer.setLevel("browser", 1.0);
    settle();
    queue.advance(3.0);
    settle();
    row = child<QWidget>(&list, "row:Music Player");
    EXPECT_TRUE(child<QLabel>(row, "marker"));
    EXPECT_EQ(list.findChildren<QPushButton*>("permission").size(), 1);
}

TEST_F(AudioViewsTest, AppListHints) {
    MixerAppList list(mixer);
    hardware.update([](AudioHardwareState& s) { s.streams.clear(); });
    settle();
    ASSERT_TRUE(child<QLabel>(&list, "hint"));
    EXPECT_EQ(child<QLabel>(&list, "hint")->text(), "Apps playing sound appear here.");
    EXPECT_FALSE(child<QPushButton>(&list, "permission"));

    hardware.setState(AudioHardwareState{});
    settle();
    EXPECT_EQ(child<QLabel>(&list, "hint")->text(), "Per-app volume needs a PulseAudio or PipeWire sound server.");
    EXPECT_EQ(list.findChildren<QLabel*>().size(), 2);  // the heading and the hint only
    render(list, QSize(220, 60), "mixer-unavailable");
}

TEST_F(AudioViewsTest, PeekAndFullViews) {
    setVolume(0.29);
    AudioPeekView peek(audio);
    settle();
    EXPECT_TRUE(peek.deviceLabel()->text().endsWith("Built-in Speakers"));
    EXPECT_EQ(peek.volumeRow()->number()->text(), "29");
    render(peek, QSize(300, 80), "audio-peek");

    AudioFullView full(audio, mixer);
    settle();
    // Choosing a device asks the service; the check mark moves once the server reports it.
    const uint32_t tv = audio.outputs.value()[1].id;
    auto* tvRow = child<QPushButton>(full.outputs(), QStringLiteral("device:%1").arg(tv));
    ASSERT_TRUE(tvRow);
    tvRow->click();
    settle();
    EXPECT_EQ(audio.defaultOutput.value(), tv);
    tvRow = child<QPushButton>(full.outputs(), QStringLiteral("device:%1").arg(tv));
    EXPECT_TRUE(child<QLabel>(tvRow, "checkmark"));
    render(full, QSize(560, 180), "audio-full");

    // No default output: the peek view shows the volume row only.
    hardware.update([](AudioHardwareState& s) { s.defaultSink.clear(); });
    settle();
    EXPECT_FALSE(peek.deviceLabel()->isVisible());
}

}  // namespace

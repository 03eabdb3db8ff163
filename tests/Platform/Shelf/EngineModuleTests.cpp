// The engine module: the Module… backends over the build's
// lib/libKorvidEngines.so, and over a module file that is missing, is no
// library, or is a library without the module's entry.

#include "Platform/EngineUnavailable.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/EngineModule.h"
#include "Platform/Linux/ModuleArchiveExtractor.h"
#include "Platform/Linux/ModuleImageCodec.h"
#include "Platform/Linux/ModulePdfDocuments.h"
#include "Platform/Linux/ModuleSubjectMasker.h"
#include "Platform/Linux/ModuleTextRecognizer.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltModule = fs::path(TestPaths::lib()) / EngineModule::kFileName;

RasterImage checkerboard() {
    RasterImage image{4, 2, 3, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int band = 0; band < 3; ++band)
                image.pixels.push_back(static_cast<std::uint8_t>((x + y) % 2 ? 255 : 40 * band));
    return image;
}

// Lines of the log that say an engine is unavailable.
std::vector<std::string> unavailableLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.message.find("unavailable") != std::string::npos) lines.push_back(record.message);
    return lines;
}

TEST(EngineModule, TheBuiltModuleRunsTheEnginesAndLogsThroughTheProgram) {
    ASSERT_TRUE(fs::exists(kBuiltModule)) << kBuiltModule;
    TempFolder folder;
    EngineModule module(kBuiltModule);

    ModuleImageCodec images(module);
    const RasterImage image = checkerboard();
    ASSERT_TRUE(images.writePNG(image, folder / "board.png"));
    const auto decoded = images.decode(folder / "board.png", std::nullopt);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, image.pixels);

    ModulePdfDocuments pdfs(module);
    EXPECT_EQ(pdfs.open(folder / "board.png"), nullptr) << "a PNG is no PDF";
    ModuleArchiveExtractor archives(module);
    fs::create_directory(folder / "out");
    EXPECT_EQ(archives.extractZip(folder / "board.png", folder / "out", {}), ArchiveExtractor::Outcome::failed);
    EXPECT_EQ(module.failure(), "");

    // The module's own log code writes to the program's sink: Tesseract
    // without trained data says so.
    LogCapture log;
    const char* previous = std::getenv("TESSDATA_PREFIX");
    const std::string kept = previous ? previous : "";
    ::setenv("TESSDATA_PREFIX", folder.path().c_str(), 1);
    ModuleTextRecognizer recognizer(std::string("en_US.UTF-8"), {}, module);
    EXPECT_EQ(recognizer.recognize(image, {}), "");
    previous ? ::setenv("TESSDATA_PREFIX", kept.c_str(), 1) : ::unsetenv("TESSDATA_PREFIX");
    EXPECT_EQ(unavailableLines(log), std::vector<std::string>{"Text recognition unavailable: no trained data for eng"});
}

struct BrokenModule {
    std::string name;
    // Puts the module file in place in `folder` (or not); answers its path.
    std::function<fs::path(const fs::path& folder)> file;
    std::string reason;  // part of the failure
};

const BrokenModule kBroken[] = {
    {"Missing", [](const fs::path& folder) { return folder / EngineModule::kFileName; },
     "cannot open shared object file"},
    {"NotALibrary",
     [](const fs::path& folder) {
         TempFolder::write(folder / EngineModule::kFileName, std::string(256, 'x'));
         return folder / EngineModule::kFileName;
     },
     "invalid ELF header"},
    {"WithoutTheEntry",
     [](const fs::path& folder) {
         // The now-playing library of the same build: a library, but no engine module.
         fs::copy_file(fs::path(TestPaths::lib()) / "libKorvidNowPlaying.so", folder / EngineModule::kFileName);
         return folder / EngineModule::kFileName;
     },
     "no korvidEngineModule"},
};

class EngineModuleUnavailable : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(EngineModuleUnavailable, EveryCallFailsClearlyAndTheCauseIsLoggedOnce) {
    TempFolder folder;
    LogCapture log;
    EngineModule module(GetParam().file(folder.path()));
    ModuleImageCodec images(module);
    ModuleSubjectMasker subjects(module);
    ModulePdfDocuments pdfs(module);
    ModuleArchiveExtractor archives(module);
    ModuleTextRecognizer recognizer(std::nullopt, {}, module);
    const RasterImage image = checkerboard();

    // The first use comes from several threads at once.
    std::atomic<int> unavailable = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            try {
                images.decode(folder / "board.png", std::nullopt);
            } catch (const EngineUnavailable&) {
                ++unavailable;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(unavailable, 8);

    const std::vector<std::function<void()>> calls{
        [&] { images.writePNG(image, folder / "x.png"); },
        [&] { subjects.subjectMask(image); },
        [&] { pdfs.open(folder / "x.pdf"); },
        [&] { pdfs.merge({}, folder / "x.pdf", {}); },
        [&] { archives.extractZip(folder / "x.zip", folder.path(), {}); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no EngineUnavailable";
        } catch (const EngineUnavailable& error) {
            EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(folder.path().string()), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(recognizer.recognize(image, {}), "") << "the recognizer answers none, as without trained data";

    const auto lines = unavailableLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineModuleUnavailable, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenModule>& testCase) { return testCase.param.name; });

}  // namespace

// Text recognition with Tesseract on pictures rendered by vips_text, and the
// choice of languages from the locale.

#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/Engines/VipsImageCodec.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace TesseractTextRecognizerTests {

namespace {

using namespace ShelfFixtures;
using ShelfFixtures::TempFolder;

TEST(TesseractTextRecognizerTest, ReadsRenderedTextAndNothingFromABlankPicture) {
    TempFolder folder;
    VipsImageCodec codec;
    TesseractTextRecognizer recognizer("en_US.UTF-8");
    ASSERT_EQ(recognizer.languages(), "eng");

    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    for (const Case& c : {Case{"hello.png", "Hello World", "Hello World"}, Case{"blank.png", "", ""},
                          Case{"two.png", "Second line\nThird line", "Second line\nThird line"}}) {
        writeTextImage(folder / c.name, c.text);
        auto image = codec.decode(folder / c.name, std::nullopt);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(recognizer.recognize(*image, {}), c.expected) << c.name;
    }

    // Transparency counts as white paper, not as black ink.
    auto hello = codec.decode(folder / "hello.png", std::nullopt);
    RasterImage clear{hello->width, hello->height, 4, {}};
    for (size_t i = 0; i < hello->pixels.size(); ++i) {
        const bool ink = hello->pixels[i] < 128;
        clear.pixels.insert(clear.pixels.end(), {0, 0, 0, static_cast<uint8_t>(ink ? 255 : 0)});
    }
    EXPECT_EQ(recognizer.recognize(clear, {}), "Hello World");
    EXPECT_EQ(recognizer.recognize(RasterImage{}, {}), "");
    EXPECT_EQ(recognizer.recognize(*hello, [] { return true; }), "") << "a cancelled recognition stops";
}

TEST(TesseractTextRecognizerTest, LanguagesAreEnglishPlusTheLocalesWhenInstalled) {
    const std::vector<std::string> installed{"eng", "deu", "chi_tra", "osd"};
    struct Case {
        const char* locale;
        const char* expected;
    };
    for (const Case& c :
         {Case{"de_DE.UTF-8", "eng+deu"}, Case{"de", "eng+deu"}, Case{"fr_FR.UTF-8", "eng"}, Case{"en_GB.UTF-8", "eng"},
          Case{"C", "eng"}, Case{"", "eng"}, Case{"zh_TW.UTF-8", "eng+chi_tra"}, Case{"zh_CN.UTF-8", "eng"},
          Case{"de_AT.UTF-8@euro", "eng+deu"}})
        EXPECT_EQ(TesseractTextRecognizer::languagesFor(c.locale, installed), c.expected) << c.locale;

    // Languages asked for besides come before the locale's, each once, and only when installed.
    const std::vector<std::string> withTurkish{"eng", "tur", "deu"};
    for (const Case& c : {Case{"de_DE.UTF-8", "eng+tur+deu"}, Case{"tr_TR.UTF-8", "eng+tur"}, Case{"C", "eng+tur"},
                          Case{"fr_FR.UTF-8", "eng+tur"}})
        EXPECT_EQ(TesseractTextRecognizer::languagesFor(c.locale, withTurkish, {"tur", "eng", "ita"}), c.expected)
            << c.locale;
}

}  // namespace

}  // namespace TesseractTextRecognizerTests

#pragma once

// TextRecognizer over Tesseract 5 (LSTM engine, automatic page layout). There
// is no language detection: it reads English ("eng"), the languages its
// owner asks for and the language of the user's locale, each when its
// trained data is installed. The trained
// data is loaded at the first recognition, not at construction. One engine
// instance, used by one caller at a time; safe from any thread. When no
// trained data can be loaded, recognition gives "" and the failure is logged
// once.

#include "Platform/TextRecognizer.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

class TesseractTextRecognizer final : public TextRecognizer {
public:
    // `localeName` as in LANG ("de_DE.UTF-8"); by default the process's
    // LC_ALL, LC_MESSAGES or LANG, the first one set. `alsoRead`: Tesseract
    // names of further languages ("tur").
    explicit TesseractTextRecognizer(std::string localeName = currentLocaleName(),
                                     std::vector<std::string> alsoRead = {});
    ~TesseractTextRecognizer() override;

    std::string recognize(const RasterImage& image, const std::function<bool()>& cancelled) override;

    // The Tesseract language list in use ("eng", "eng+deu"); "" when unavailable.
    std::string languages() const;

    // "eng", then each of `alsoRead` and the Tesseract name of the locale's
    // language that is among `installed`, once each, joined by "+".
    static std::string languagesFor(std::string_view localeName, const std::vector<std::string>& installed,
                                    const std::vector<std::string>& alsoRead = {});
    static std::string currentLocaleName();

private:
    // Loads the engine once; call with the mutex held.
    void start() const;

    const std::string localeName_;
    const std::vector<std::string> alsoRead_;
    mutable std::mutex mutex_;
    mutable bool started_ = false;
    mutable std::unique_ptr<tesseract::TessBaseAPI> api_;
    mutable std::string languages_;
};

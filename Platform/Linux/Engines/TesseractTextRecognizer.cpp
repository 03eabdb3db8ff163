#include "Platform/Linux/Engines/TesseractTextRecognizer.h"

#include "Platform/Log.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

// ISO 639-1 codes (and the two Chinese scripts) to Tesseract's names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kLanguages{{
    {"ar", "ara"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"},
    {"en", "eng"}, {"es", "spa"}, {"et", "est"}, {"fa", "fas"}, {"fi", "fin"}, {"fr", "fra"}, {"he", "heb"},
    {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"ja", "jpn"},
    {"ko", "kor"}, {"lt", "lit"}, {"lv", "lav"}, {"nb", "nor"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"},
    {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"}, {"sl", "slv"}, {"sr", "srp"},
    {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
}};

std::string tesseractLanguage(std::string_view localeName) {
    // "de_DE.UTF-8@euro" → "de", region "DE"
    const auto languageEnd = localeName.find_first_of("_.@");
    const std::string_view language = localeName.substr(0, languageEnd);
    if (language == "zh") {
        const bool traditional =
            localeName.find("_TW") != std::string_view::npos || localeName.find("_HK") != std::string_view::npos;
        return traditional ? "chi_tra" : "chi_sim";
    }
    for (const auto& [code, name] : kLanguages)
        if (code == language) return std::string(name);
    return {};
}

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

TesseractTextRecognizer::TesseractTextRecognizer(std::string localeName, std::vector<std::string> alsoRead)
    : localeName_(std::move(localeName)), alsoRead_(std::move(alsoRead)) {}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    if (api_) api_->End();
}

std::string TesseractTextRecognizer::currentLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

std::string TesseractTextRecognizer::languagesFor(std::string_view localeName,
                                                  const std::vector<std::string>& installed,
                                                  const std::vector<std::string>& alsoRead) {
    std::vector<std::string> chosen{"eng"};
    std::vector<std::string> wanted = alsoRead;
    wanted.push_back(tesseractLanguage(localeName));
    for (const std::string& language : wanted)
        if (!language.empty() && std::find(chosen.begin(), chosen.end(), language) == chosen.end() &&
            std::find(installed.begin(), installed.end(), language) != installed.end())
            chosen.push_back(language);
    std::string languages;
    for (const std::string& language : chosen) languages += (languages.empty() ? "" : "+") + language;
    return languages;
}

void TesseractTextRecognizer::start() const {
    if (started_) return;
    started_ = true;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        Log::app().error("Text recognition unavailable: no trained data for %{public}s", "eng");
        return;
    }
    std::vector<std::string> installed;
    api->GetAvailableLanguagesAsVector(&installed);
    std::string languages = languagesFor(localeName_, installed, alsoRead_);
    if (languages != "eng") {
        api->End();
        if (api->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
            languages = "eng";
            if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) return;
        }
    }
    api->SetVariable("debug_file", "/dev/null");
    api_ = std::move(api);
    languages_ = std::move(languages);
}

std::string TesseractTextRecognizer::languages() const {
    std::lock_guard lock(mutex_);
    start();
    return languages_;
}

std::string TesseractTextRecognizer::recognize(const RasterImage& image, const std::function<bool()>& cancelled) {
    if (!image.isValid()) return {};
    const std::vector<std::uint8_t> grey = image.greyOnWhite();
    std::lock_guard lock(mutex_);
    start();
    if (!api_) return {};
    // Tesseract opens a small OpenMP team for every step of its line model;
    // on a busy machine those thousands of forks and joins cost far more than
    // they gain (seconds become tens of seconds), so its regions run on this
    // thread alone.
    omp_set_max_active_levels(0);
    api_->SetImage(grey.data(), image.width, image.height, 1, image.width);
    // Screen pictures carry no resolution; this only silences Tesseract's guess.
    api_->SetSourceResolution(300);
    // Tesseract asks its monitor's cancel function as it goes, word by word.
    tesseract::ETEXT_DESC monitor;
    if (cancelled) {
        monitor.cancel = [](void* check, int) { return (*static_cast<const std::function<bool()>*>(check))(); };
        monitor.cancel_this = const_cast<std::function<bool()>*>(&cancelled);
    }
    std::string text;
    if (api_->Recognize(&monitor) == 0 && !(cancelled && cancelled())) {
        std::unique_ptr<tesseract::ResultIterator> lines(api_->GetIterator());
        if (lines && !lines->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                std::unique_ptr<char[]> raw(lines->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!raw) continue;
                std::string line = trimmed(raw.get());
                if (line.empty()) continue;
                if (!text.empty()) text += '\n';
                text += line;
            } while (lines->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api_->Clear();
    return text;
}

#pragma once

// TextRecognizer of the engine module (TesseractTextRecognizer), loaded at
// the first recognition. When the module cannot be loaded, recognition gives
// "" (as the TextRecognizer contract asks when recognition is unavailable);
// the loader logs why, once. Safe from any thread.

#include "Platform/Linux/EngineModule.h"
#include "Platform/TextRecognizer.h"

#include <optional>
#include <string>
#include <vector>

class ModuleTextRecognizer final : public TextRecognizer {
public:
    // `localeName` as in LANG ("de_DE.UTF-8"), none for the process's;
    // `alsoRead`: Tesseract names of further languages ("tur").
    explicit ModuleTextRecognizer(std::optional<std::string> localeName = std::nullopt,
                                  std::vector<std::string> alsoRead = {},
                                  EngineModule& module = EngineModule::program());

    std::string recognize(const RasterImage& image, const std::function<bool()>& cancelled) override;

private:
    LoadedEngine<TextRecognizer> engine_;
};

#include "Features/Audio/SymbolText.h"

namespace SymbolText {

QString glyph(const std::string& symbol) {
    if (symbol == "speaker.slash.fill") return QStringLiteral("\u2715");
    if (symbol == "speaker.wave.1.fill") return QStringLiteral("\u25C1");
    if (symbol == "speaker.wave.2.fill" || symbol == "speaker.wave.2") return QStringLiteral("\u25C1)");
    if (symbol == "speaker.wave.3.fill") return QStringLiteral("\u25C1))");
    if (symbol == "checkmark") return QStringLiteral("\u2713");
    if (symbol == "exclamationmark.triangle.fill") return QStringLiteral("\u26A0");
    if (symbol == "waveform") return QStringLiteral("\u223F");
    if (symbol == "mic") return QStringLiteral("\u25CF");
    if (symbol == "headphones") return QStringLiteral("\u2229");
    if (symbol == "tv") return QStringLiteral("\u25AD");
    if (symbol == "laptopcomputer") return QStringLiteral("\u25AD");
    return QStringLiteral("\u25C1");
}

}  // namespace SymbolText

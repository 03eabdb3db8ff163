#pragma once

// A stand-in glyph for a symbol name until the shared symbol table draws the
// real icons: a short text in the default fonts. Views keep the symbol name
// in their "symbol" property, so the name is what tests and icons read.

#include <QString>

#include <string>

namespace SymbolText {

QString glyph(const std::string& symbol);

}  // namespace SymbolText

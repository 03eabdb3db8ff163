#pragma once

// The text/uri-list format that the clipboard and drag and drop carry: one
// URL per line (CRLF, or LF alone), "#" starting a comment line. It comes
// from other programs as bytes, so each line is read leniently: spaces and
// tabs at its ends are trimmed, and what a URL must escape but some programs
// leave as it is (a space, a lone "%", "<>\"^`{|}", bytes outside ASCII such
// as UTF-8 text) is escaped before it is parsed, so every URL is ASCII. A
// line that still is no URL is skipped.
//
//   URIList::parse("# copied\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/\r\n")
//     → file:///tmp/a%20b.txt, https://example.com/
//   URIList::filePaths(...) → "/tmp/a b.txt"

#include "IslandCore/Foundation/URL.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace URIList {

// Every URL of the list, in order.
std::vector<URL> parse(std::string_view list);

// The decoded paths of the list's file URLs, in order.
std::vector<std::filesystem::path> filePaths(std::string_view list);

}  // namespace URIList

#include "IslandCore/Foundation/X11KeyMap.h"

#include <algorithm>
#include <array>
#include <utility>

namespace X11KeyMap {

namespace {

// (positional code, evdev code), sorted by positional code.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 68> kTable{{
    {0, 30},    {1, 31},    {2, 32},    {3, 33},    {4, 35},   {5, 34},   {6, 44},
    {7, 45},    {8, 46},    {9, 47},  // A S D F H G Z X C V
    {11, 48},   {12, 16},   {13, 17},   {14, 18},   {15, 19},  {16, 21},  {17, 20},  // B Q W E R Y T
    {18, 2},    {19, 3},    {20, 4},    {21, 5},    {22, 7},   {23, 6},   {24, 13},
    {25, 10},   {26, 8},    {27, 12},  // 1 2 3 4 6 5 = 9 7 -
    {28, 9},    {29, 11},  // 8 0
    {30, 27},   {31, 24},   {32, 22},   {33, 26},   {34, 23},  {35, 25},  // ] O U [ I P
    {36, 28},  // return
    {37, 38},   {38, 36},   {39, 40},   {40, 37},   {41, 39},  {42, 43},  {43, 51},
    {44, 53},   {45, 49},   {46, 50},  // L J ' K ; \ , / N M
    {47, 52},  // .
    {48, 15},   {49, 57},   {50, 41},   {51, 14},   {53, 1},  // tab space ` backspace escape
    {96, 63},   {97, 64},   {98, 65},   {99, 61},   {100, 66}, {101, 67}, {103, 87},
    {109, 68},  {111, 88},  // F5 F6 F7 F3 F8 F9 F11 F10 F12
    {118, 62},  {120, 60},  {122, 59},  // F4 F2 F1
    {123, 105}, {124, 106}, {125, 108}, {126, 103},  // left right down up
}};

}  // namespace

std::optional<std::uint32_t> evdevCode(std::uint32_t keyCode) {
    auto it = std::lower_bound(kTable.begin(), kTable.end(), keyCode,
                               [](const auto& entry, std::uint32_t code) { return entry.first < code; });
    if (it == kTable.end() || it->first != keyCode) return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> x11KeyCode(std::uint32_t keyCode) {
    auto evdev = evdevCode(keyCode);
    if (!evdev) return std::nullopt;
    return *evdev + 8;
}

std::optional<std::uint32_t> keyCodeForEvdev(std::uint32_t evdev) {
    for (const auto& [code, key] : kTable)
        if (key == evdev) return code;
    return std::nullopt;
}

}  // namespace X11KeyMap
